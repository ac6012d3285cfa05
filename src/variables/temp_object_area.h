// A data asset that parks authored values of any registered class while content is being built;
// nothing in the program reads it.
#pragma once

#include <memory>
#include <vector>

#include "engine/authored.h"
#include "engine/field_visitor.h"
#include "variables/authored_bases.h"

class TempObjectArea : public VHAsset {
public:
    /// Each entry is stored with its class: {"$type": "Float.Const", "value": 1}.
    std::vector<std::shared_ptr<engine::Authored>> tempObjs;

    void VisitFields(engine::FieldVisitor& v) override { v.Field("tempObjs", tempObjs); }
};
