// A library that exports nothing a server has.

extern "C" __attribute__((visibility("default"))) int PdkEmptyLibraryValue()
{
    return 0;
}
