#include "Kelvara/Projects/ProjectStore.hpp"

ProjectStore::ProjectStore(QObject* parent)
    : QObject(parent)
{
    loadAll();
}

void ProjectStore::loadAll()
{
    // Project files are read once the project file format is in place; until
    // then the store holds no projects and touches no folder.
}
