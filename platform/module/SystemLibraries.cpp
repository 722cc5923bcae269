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

#include <cstdint>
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

// Nothing in these tables or in the symbols' records below holds an address: the dynamic loader
// has nothing to relocate in them at start, and their pages stay those of the file until a
// library is loaded.

// The shared-object names, found in the build's own libraries at configuration time.
constexpr char kSonames[][24] = {
#define PDK_SYSTEM_LIBRARY(key) PDK_SONAME_##key,
#include "platform/module/SystemLibraryList.inc"
#undef PDK_SYSTEM_LIBRARY
};

// Each function's number: its place in kFunctions.
enum SymbolNumber : std::uint16_t {
#define PDK_SYSTEM_SYMBOL(library, name) kNumber_##name,
#include "platform/module/SystemSymbols.inc"
#ifdef PDK_UNWINDER_ON_DEMAND
#include "platform/module/UnwinderSymbols.inc"
#endif
#undef PDK_SYSTEM_SYMBOL
};

struct Function {
    char name[40];
    SystemLibrary library;
};

constexpr Function kFunctions[] = {
#define PDK_SYSTEM_SYMBOL(library, name) {#name, SystemLibrary::library},
#include "platform/module/SystemSymbols.inc"
#ifdef PDK_UNWINDER_ON_DEMAND
#include "platform/module/UnwinderSymbols.inc"
#endif
#undef PDK_SYSTEM_SYMBOL
};

using Entry = void (*)();

} // namespace

// One function of a system library, in the section "pdk_system_symbols" (the records of all
// functions side by side, walked from the linker's start and stop symbols). The entry jumps
// through `address`, and into the stub while it is null.
struct alignas(16) PdkSystemSymbol {
    Entry address; // null until the library is loaded, then the function
    std::uint16_t number; // its place in kFunctions
};
static_assert(sizeof(PdkSystemSymbol) == 16);

extern "C" {
extern PdkSystemSymbol __start_pdk_system_symbols[];
extern PdkSystemSymbol __stop_pdk_system_symbols[];
}

// The entries, the stubs and the common loading path. The stub passes its symbol in r11 (a
// scratch register no call passes arguments in); the loading path keeps the six integer argument
// registers, rax (the vector-register count of a variadic call), r10 and xmm0-7 across the load.
#define PDK_SYSTEM_ENTRY(library, name, binding)                                                   \
    extern "C" {                                                                                   \
    __attribute__((visibility("hidden"), used, section("pdk_system_symbols")))                    \
    PdkSystemSymbol pdk_symbol_##name = {nullptr, kNumber_##name};                                \
    }                                                                                              \
    asm(".pushsection .text\n"                                                                     \
        ".globl " #name "\n"                                                                       \
        binding                                                                                    \
        ".type " #name ", @function\n"                                                             \
        ".p2align 4\n" #name ":\n"                                                                 \
        "    endbr64\n"                                                                            \
        "    mov pdk_symbol_" #name "(%rip), %r11\n"                                               \
        "    test %r11, %r11\n"                                                                    \
        "    jz 1f\n"                                                                              \
        "    jmp *%r11\n"                                                                          \
        "1:  lea pdk_symbol_" #name "(%rip), %r11\n"                                               \
        "    jmp pdk_system_load\n"                                                                \
        ".size " #name ", .-" #name "\n"                                                           \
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
    const SystemLibrary library = kFunctions[wanted->number].library;
    const char* soname = kSonames[static_cast<int>(library)];
    void*& handle = g_handles[static_cast<int>(library)];
    if (!handle) {
        void* loaded = dlopen(soname, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
        if (!loaded)
            Fail("cannot load", soname, dlerror());
        for (PdkSystemSymbol* symbol = __start_pdk_system_symbols;
             symbol != __stop_pdk_system_symbols; ++symbol) {
            const Function& function = kFunctions[symbol->number];
            if (function.library != library)
                continue;
            if (void* address = dlsym(loaded, function.name))
                __atomic_store_n(&symbol->address, reinterpret_cast<Entry>(address),
                    __ATOMIC_RELEASE);
        }
        handle = loaded;
    }
    const Entry address = __atomic_load_n(&wanted->address, __ATOMIC_ACQUIRE);
    if (!address)
        Fail("no function in", soname, kFunctions[wanted->number].name);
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
