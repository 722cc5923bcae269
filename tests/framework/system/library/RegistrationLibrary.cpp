// A library whose registration export succeeds, or, built with PDK_REGISTRATION_FAILS=1, fails
// with E_FAIL, for the registration tests.

extern "C" __attribute__((visibility("default"))) int DllRegisterServer()
{
    return PDK_REGISTRATION_FAILS ? static_cast<int>(0x80004005u) : 0;
}
