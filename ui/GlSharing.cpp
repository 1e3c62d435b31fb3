#include "ui/GlSharing.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Exported by QtGui (the web engine declares it the same way); not in a public header.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace {

QtMessageHandler g_fnPreviousHandler = nullptr;

// Qt warns that the attribute belongs before the application object; here it is set late on
// purpose, together with the context the application object would have made.
void DropLateAttributeWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Attribute Qt::AA_ShareOpenGLContexts")))
        return;
    if (g_fnPreviousHandler)
        g_fnPreviousHandler(type, context, message);
}

void DeleteSharedContext()
{
    QOpenGLContext *context = QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
    delete context;
}

} // namespace

void ShareOpenGLContextsNow()
{
    if (QOpenGLContext::globalShareContext())
        return;
    // Kept also when it cannot be created (no OpenGL on the platform), as at an application's
    // start: the engine then renders in software.
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(DeleteSharedContext);
    g_fnPreviousHandler = qInstallMessageHandler(DropLateAttributeWarning);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(g_fnPreviousHandler);
}
