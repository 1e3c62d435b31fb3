#pragma once
// The process-wide shared OpenGL context the web engine renders with.

// Makes the shared context now, as the application object does at its start when
// Qt::AA_ShareOpenGLContexts is set, and sets that attribute for the classes that ask for it.
// Does nothing when a shared context exists already. The desktop program calls it right before
// its view/print part is first used: making the context loads the OpenGL driver, which costs
// more processor time than the whole main form, and the form itself draws without OpenGL.
void ShareOpenGLContextsNow();
