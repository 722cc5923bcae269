// The system libraries behind the window system, fonts, pictures, sound, keyboard layouts and
// signatures are loaded when a program first calls into them, not when it starts: a program that
// only looks words up never maps X11, FreeType, fontconfig, libsndfile (with its codecs) and the
// rest, and pays neither their loading and relocation nor their memory.
//
// platform/ is linked without them (platform/CMakeLists.txt, pdk_system_library). Each function
// the platform calls is listed in SystemSymbols.inc; for each one this file defines, inside the
// platform library only (hidden), a two-instruction entry of the same name that jumps through
// the function's slot. A slot first holds a stub that loads the function's library, fills the
// slots of all its functions at once and goes on into the real function, with every argument
// register as the caller left it (variadic calls included). A function missing from the list
// fails the link of platform (-z defs) with its name: add it to the list.
//
// The unwinder (libgcc_s, UnwinderSymbols.inc) is loaded the same way where the C++ runtime is
// linked into each image (PDK_UNWINDER_ON_DEMAND): its functions are called only while an
// exception is thrown, so a process that throws none never maps it. Those entries are exported,
// and every program and module binds its runtime's calls to them (the linker then needs no
// libgcc_s): the process keeps one unwinder, loaded by its first throw.
//
// Only x86-64 has the entries; elsewhere platform/ links the libraries as usual and this file is
// empty.

#if defined(PDK_SYSTEM_LIBRARIES_ON_DEMAND) && defined(__x86_64__)

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>

namespace {

enum class SystemLibrary {
#define PDK_SYSTEM_LIBRARY(key) key,
#include "platform/module/SystemLibraryList.inc"
#undef PDK_SYSTEM_LIBRARY
    count
};

// The shared-object names, found in the build's own libraries at configuration time.
constexpr const char* kSonames[] = {
#define PDK_SYSTEM_LIBRARY(key) PDK_SONAME_##key,
#include "platform/module/SystemLibraryList.inc"
#undef PDK_SYSTEM_LIBRARY
};

using Entry = void (*)();

} // namespace

// One function of a system library. `address` comes first: the entry jumps through it.
struct PdkSystemSymbol {
    Entry address; // the stub until the library is loaded, then the function
    Entry stub;
    const char* name;
    int library; // a SystemLibrary
};

// The entries, the stubs and the common loading path. The stub passes its symbol in r11 (a
// scratch register no call passes arguments in); the loading path keeps the six integer argument
// registers, rax (the vector-register count of a variadic call), r10 and xmm0-7 across the load.
#define PDK_SYSTEM_ENTRY(library, name, binding)                                                   \
    extern "C" {                                                                                   \
    void pdk_stub_##name();                                                                        \
    __attribute__((visibility("hidden"))) PdkSystemSymbol pdk_symbol_##name                      \
        = {&pdk_stub_##name, &pdk_stub_##name, #name, static_cast<int>(SystemLibrary::library)};                   \
    }                                                                                              \
    asm(".pushsection .text\n"                                                                     \
        ".globl " #name "\n"                                                                       \
        binding                                                                                    \
        ".type " #name ", @function\n"                                                             \
        ".p2align 4\n" #name ":\n"                                                                 \
        "    endbr64\n"                                                                            \
        "    jmp *pdk_symbol_" #name "(%rip)\n"                                                    \
        ".size " #name ", .-" #name "\n"                                                           \
        ".globl pdk_stub_" #name "\n"                                                              \
        ".hidden pdk_stub_" #name "\n"                                                             \
        ".type pdk_stub_" #name ", @function\n"                                                    \
        "pdk_stub_" #name ":\n"                                                                    \
        "    endbr64\n"                                                                            \
        "    lea pdk_symbol_" #name "(%rip), %r11\n"                                               \
        "    jmp pdk_system_load\n"                                                                \
        ".size pdk_stub_" #name ", .-pdk_stub_" #name "\n"                                         \
        ".popsection\n");
#define PDK_SYSTEM_SYMBOL(library, name) PDK_SYSTEM_ENTRY(library, name, ".hidden " #name "\n")
#include "platform/module/SystemSymbols.inc"
#undef PDK_SYSTEM_SYMBOL
#ifdef PDK_UNWINDER_ON_DEMAND
#define PDK_SYSTEM_SYMBOL(library, name) PDK_SYSTEM_ENTRY(library, name, "")
#include "platform/module/UnwinderSymbols.inc"
#undef PDK_SYSTEM_SYMBOL
#endif

namespace {

PdkSystemSymbol* const kSymbols[] = {
#define PDK_SYSTEM_SYMBOL(library, name) &pdk_symbol_##name,
#include "platform/module/SystemSymbols.inc"
#ifdef PDK_UNWINDER_ON_DEMAND
#include "platform/module/UnwinderSymbols.inc"
#endif
#undef PDK_SYSTEM_SYMBOL
};

constinit std::mutex g_mutex;
constinit void* g_handles[static_cast<int>(SystemLibrary::count)] = {};

[[noreturn]] void Fail(const char* what, const char* soname, const char* detail)
{
    std::fprintf(stderr, "platform: %s %s: %s\n", what, soname, detail);
    std::abort();
}

} // namespace

// Loads the symbol's library (once), fills the slots of all its functions and returns the
// symbol's function. A library that cannot be loaded, or lacks the function called, ends the
// program as the dynamic loader would have ended it at start.
extern "C" __attribute__((visibility("hidden"))) Entry PdkSystemLoad(PdkSystemSymbol* wanted)
{
    const std::lock_guard lock(g_mutex);
    const int library = wanted->library;
    const char* soname = kSonames[library];
    if (!g_handles[library]) {
        void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle)
            Fail("cannot load", soname, dlerror());
        for (PdkSystemSymbol* symbol : kSymbols) {
            if (symbol->library != library)
                continue;
            if (void* address = dlsym(handle, symbol->name))
                __atomic_store_n(&symbol->address, reinterpret_cast<Entry>(address),
                    __ATOMIC_RELEASE);
        }
        g_handles[library] = handle;
    }
    const Entry address = __atomic_load_n(&wanted->address, __ATOMIC_ACQUIRE);
    if (address == wanted->stub)
        Fail("no function in", soname, wanted->name);
    return address;
}

asm(".pushsection .text\n"
    ".type pdk_system_load, @function\n"
    ".p2align 4\n"
    "pdk_system_load:\n"
    "    push %rbp\n"
    "    mov %rsp, %rbp\n"
    "    sub $192, %rsp\n"
    "    mov %rdi, 0(%rsp)\n"
    "    mov %rsi, 8(%rsp)\n"
    "    mov %rdx, 16(%rsp)\n"
    "    mov %rcx, 24(%rsp)\n"
    "    mov %r8, 32(%rsp)\n"
    "    mov %r9, 40(%rsp)\n"
    "    mov %rax, 48(%rsp)\n"
    "    mov %r10, 56(%rsp)\n"
    "    movdqa %xmm0, 64(%rsp)\n"
    "    movdqa %xmm1, 80(%rsp)\n"
    "    movdqa %xmm2, 96(%rsp)\n"
    "    movdqa %xmm3, 112(%rsp)\n"
    "    movdqa %xmm4, 128(%rsp)\n"
    "    movdqa %xmm5, 144(%rsp)\n"
    "    movdqa %xmm6, 160(%rsp)\n"
    "    movdqa %xmm7, 176(%rsp)\n"
    "    mov %r11, %rdi\n"
    "    call PdkSystemLoad\n"
    "    mov %rax, %r11\n"
    "    mov 0(%rsp), %rdi\n"
    "    mov 8(%rsp), %rsi\n"
    "    mov 16(%rsp), %rdx\n"
    "    mov 24(%rsp), %rcx\n"
    "    mov 32(%rsp), %r8\n"
    "    mov 40(%rsp), %r9\n"
    "    mov 48(%rsp), %rax\n"
    "    mov 56(%rsp), %r10\n"
    "    movdqa 64(%rsp), %xmm0\n"
    "    movdqa 80(%rsp), %xmm1\n"
    "    movdqa 96(%rsp), %xmm2\n"
    "    movdqa 112(%rsp), %xmm3\n"
    "    movdqa 128(%rsp), %xmm4\n"
    "    movdqa 144(%rsp), %xmm5\n"
    "    movdqa 160(%rsp), %xmm6\n"
    "    movdqa 176(%rsp), %xmm7\n"
    "    leave\n"
    "    jmp *%r11\n"
    ".size pdk_system_load, .-pdk_system_load\n"
    ".popsection\n");

#endif
