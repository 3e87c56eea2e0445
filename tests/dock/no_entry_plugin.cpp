// A loadable library under the plug-in's file name that lacks its entry point.
extern "C" __attribute__((visibility("default"))) int quenlow_other(int value) {
    return value;
}
