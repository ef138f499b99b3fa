#include "assets/Assets.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE declares a function at namespace scope, so it cannot be called from inside
// a namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(tolvex);
}

namespace Assets {

void initialise()
{
    registerResources();
}

} // namespace Assets
