/*
 * Settles which project, variant, revision and exchanger designs a report carries, and joins their
 * names into its one-line heading.
 */
#include "Kelvara/Report/ReportContent.hpp"

#include <QStringList>

ReportIdentity reportIdentity(const std::optional<Project>& selectedProject,
                              const std::optional<ProjectVariant>& selectedVariant,
                              const std::optional<QUuid>& loadedRevisionID, const QList<RevisionEntry>& revisions)
{
    // Points into `revisions`, so it is valid only during this call; it stays null without an ID
    // or when no entry has it.
    const RevisionEntry* loaded = nullptr;
    if (loadedRevisionID) {
        for (const RevisionEntry& entry : revisions) {
            if (entry.revision.id == *loadedRevisionID) {
                loaded = &entry;
                break;
            }
        }
    }
    ReportIdentity identity;
    // Project and variant fall back separately: a selected project can stand beside the variant of
    // the loaded revision.
    identity.project = selectedProject ? selectedProject : (loaded ? std::optional<Project>(loaded->project) : std::nullopt);
    identity.variant = selectedVariant ? selectedVariant : (loaded ? std::optional<ProjectVariant>(loaded->variant) : std::nullopt);
    if (loaded) {
        const bool sameProject = !identity.project || identity.project->id == loaded->project.id;
        const bool sameVariant = !identity.variant || identity.variant->id == loaded->variant.id;
        // A part taken over from the loaded revision matches by itself, so the revision is dropped
        // only when a selected project or variant has another id.
        if (sameProject && sameVariant) identity.revision = loaded->revision;
    }
    return identity;
}

std::vector<HXDesign> reportExchangers(const std::vector<HXRole>& roles, const std::map<HXRole, HXDesign>& designs)
{
    std::vector<HXDesign> out;
    for (HXRole role : roles) {
        const auto found = designs.find(role);
        // A role without a design is skipped, so positions in the result need not match those in
        // `roles`.
        if (found != designs.end()) out.push_back(found->second);
    }
    return out;
}

QString reportProjectLine(const ReportContent& content)
{
    QStringList parts;
    auto add = [&](const QString& text) {
        if (!text.isEmpty()) parts << text;
    };
    if (content.project) {
        add(content.project->name);
        add(content.project->customer);
    }
    if (content.variant) add(content.variant->name);
    if (content.revision) add(QStringLiteral("Rev %1").arg(content.revision->number));
    return parts.join(QStringLiteral(" \u00B7 "));
}
