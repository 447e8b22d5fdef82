/*
 * Builds the whole agreement as one plain-text string, put together anew on each call. Build
 * settings supply the location and, through Help::productPageAddress(), the web host on the second
 * line, while the numbered clauses are fixed text.
 */
#include "Kelvara/Shell/AgreementText.hpp"

#include "Kelvara/Shell/HelpActions.hpp"

#include <QUrl>

QString agreementText()
{
    // An address written without a scheme parses as a bare path, so its host comes back empty.
    const QString host = QUrl(Help::productPageAddress()).host();
    // KELVARA_MAKER_LOCATION must be a string literal, since QStringLiteral accepts nothing else.
    // The last separator is added together with the host, so an empty host leaves no dangling dot
    // at the end.
    const QString makerLine = QStringLiteral("Brenmoor LLC · ") + QStringLiteral(KELVARA_MAKER_LOCATION)
                            + (host.isEmpty() ? QString() : QStringLiteral(" · ") + host);
    // Adjacent pieces are joined with nothing between them, so each piece needs its own trailing
    // space. Editing the wording alone does not bring the sheet back for users who accepted:
    // ContentView compares only version numbers, against AgreementSheet::currentVersion.
    return QStringLiteral("KELVARA SOFTWARE LICENSE AGREEMENT AND ENGINEERING DISCLAIMER\n")
         + makerLine + QStringLiteral("\n\n")
         + QString::fromUtf8(
               "1. Nature of the software. Kelvara is a modelling and simulation tool for "
               "supercritical-CO₂ power cycles and their components: heat sources, cycles, "
               "turbines, compressors, heat exchangers, plant documentation, off-design and "
               "transient behaviour, and CFD verification cases. Its results are preliminary "
               "engineering estimates. They are not a certified design, they are not "
               "construction drawings, and they are no substitute for the work of professional "
               "engineers.\n\n"
               "2. Professional engineering required. Any real-world application of the results "
               "must be designed, verified and certified by a qualified, licensed professional "
               "engineer. Equipment must be built, inspected and tested to the applicable ASME "
               "codes and standards, including the ASME Boiler and Pressure Vessel Code and the "
               "ASME B31 piping codes, and to all applicable laws and regulations. "
               "Supercritical-CO₂ systems operate at high pressure, high temperature and high "
               "rotational speed; their failure can cause serious injury or death.\n\n"
               "3. Limitation of liability. The software and its results are provided \"as is\", "
               "without warranty of any kind, express or implied, including warranties of "
               "accuracy, merchantability and fitness for a particular purpose. Brenmoor LLC is "
               "not liable for any design, equipment, construction, testing or operation based "
               "on the software or its results, nor for any direct, indirect or consequential "
               "damages arising from their use.\n\n"
               "4. Ownership. The software, its methods and its documentation are the property "
               "of Brenmoor LLC. Open-source components are used under their own licences, "
               "which are listed under About and Licenses.\n\n"
               "By clicking \"I Agree\" you accept this agreement and disclaimer.");
}
