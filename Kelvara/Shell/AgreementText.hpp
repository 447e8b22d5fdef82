#pragma once
// The software agreement and disclaimer, shown on the first-run sheet and
// in full on the About page.
#include <QString>

QString agreementText();
