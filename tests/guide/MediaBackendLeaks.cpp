// Playing a clip through Qt's FFmpeg media backend leaves a few small blocks
// that the backend and libavutil never free (codec option dictionaries and
// the render thread's GL context holder). They belong to those libraries,
// not to the player the tiles create and release, so the leak checker of a
// sanitizer build leaves them out.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libavutil.so\n"
           "leak:QOpenGLContextPrivate::setCurrentContext\n";
}
