/*
 * Fetches a text by id from the resource library gApplication holds at call time.
 */
#include "app/services/UiServices.h"

#include "app/Application.h"
#include "platform/resources/Resources.h"

namespace svc {

std::string PackText(uint32_t id) { return plat::LoadStringText(gApplication.resourceLibrary, id); }

}  // namespace svc
