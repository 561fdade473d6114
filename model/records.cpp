// Model records: releasing a model and the group and material lookups.
#include "model/messages.h"
#include "model/mox.h"

#include <cstdio>
#include <cstring>

MoxModel::~MoxModel()
{
    // Unlink the list one group at a time so a long list never recurses deeply.
    std::unique_ptr<MoxGroup> group = std::move(groups);
    while (group)
        group = std::move(group->next);
}

MoxGroup* moxLookupGroup(MoxModel* model, const char* name)
{
    for (MoxGroup* group = model->groups.get(); group; group = group->next.get())
        if (std::strcmp(group->name.c_str(), name) == 0)
            return group;
    return nullptr;
}

MoxGroup* mox_add_group(MoxModel* model, const char* name)
{
    auto group = std::make_unique<MoxGroup>();
    group->name = name;
    group->next = std::move(model->groups);
    model->groups = std::move(group);
    ++model->group_count;
    return model->groups.get();
}

MoxGroup* moxEnsureGroup(MoxModel* model, const char* name)
{
    MoxGroup* group = moxLookupGroup(model, name);
    return group ? group : mox_add_group(model, name);
}

uint32_t moxFindMaterial(MoxModel* model, const char* name)
{
    for (uint32_t i = 0; i < model->material_count && i < model->materials.size(); ++i)
        if (std::strcmp(model->materials[i].name.c_str(), name) == 0)
            return i;
    mox_message(stdout, "moxFindMaterial():  can't find material \"%s\".\n", name);
    return 0;
}
