#include "engine/vector2.h"
#include "engine/vector3.h"
#include "variables/detail/type_registration.h"
#include "variables/value_source_types.h"

namespace expressions::detail {

// Lists and arrays are one C++ type: one name serves both.
void RegisterListKinds() {
    using variables::List;
    RegisterKinds<Class<List<bool>>>("BoolList");
    RegisterKinds<Class<List<std::int32_t>>>("IntList");
    RegisterKinds<Class<List<float>>>("FloatList");
    RegisterKinds<Class<List<engine::Vector2>>>("Vector2List");
    RegisterKinds<Class<List<engine::Vector3>>>("Vector3List");
    RegisterKinds<Class<List<std::string>>>("StringList");
}

}  // namespace expressions::detail
