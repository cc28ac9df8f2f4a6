#pragma once

namespace zedo {

// Makes the pictures and icons compiled into the window library available. The
// library is static, so its resources are linked only when something asks for them.
void initResources();

} // namespace zedo
