// Internals of the OBJ reader shared with its tests.
#pragma once

#include "model/mox.h"
#include "model/scan.h"

#include <string>
#include <unordered_map>

// Adds a group named name at the head of the list without looking it up.
MoxGroup* moxAddGroup(MoxModel* model, const char* name);

// The reader's index from group name to group: always the same answer as
// moxLookupGroup, in constant time. Points into the model's list.
struct MoxGroupIndex {
    std::unordered_map<std::string, MoxGroup*> by_name;
};

// Counting pass: counts, groups (added to index), the material library.
void moxFirstPass(MoxModel* model, MoxScanner* file, MoxGroupIndex* index);
// Filling pass into the arrays that the counts sized; never writes past them.
void moxFillPass(MoxModel* model, MoxScanner* file, const MoxGroupIndex* index);
