// Model records: releasing a model and the group and material lookups.
#include "model/mox.h"

MoxModel::~MoxModel()
{
    // Unlink the list one group at a time so a long list never recurses deeply.
    std::unique_ptr<MoxGroup> group = std::move(groups);
    while (group)
        group = std::move(group->next);
}

MoxGroup* moxLookupGroup(MoxModel*, const char*) { return nullptr; }
MoxGroup* moxEnsureGroup(MoxModel*, const char*) { return nullptr; }
uint32_t moxFindMaterial(MoxModel*, const char*) { return 0; }
