// A platform plug-in that only tells the loader test it was chosen.
#include "qtplatformdependent_p.h"

#include <QtPlugin>

class TestPlatformPlugin : public Calvix::QtPlatformDependent
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.calvix.Calvix.Internals/1.2")
public:
    TestPlatformPlugin() { setObjectName(QStringLiteral("calvix test plug-in")); }
};

#include "testplugin.moc"
