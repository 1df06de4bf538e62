#include <QtGlobal>

// Entry of the app library. The window host and the application root arrive with the program window;
// until then the library carries the logic only.
extern "C" Q_DECL_EXPORT int tarvo_app_version()
{
    return 1;
}
