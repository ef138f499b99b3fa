#include <QtCore/qglobal.h>

// Resources compiled into a static library are registered only when something references
// them; every program of ours calls this once before it loads an icon or a font.
void tolvexInitAssets()
{
    Q_INIT_RESOURCE(tolvex);
}
