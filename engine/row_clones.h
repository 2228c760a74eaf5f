// VELTRAN_ROW_CLONES marks a plain row loop to be built twice, for every x86-64 processor and
// for those with AVX2, the better one chosen when the program starts. The loops stay ordinary
// C++ that the compiler vectorises, so both builds give the same bytes. ThreadSanitizer builds
// leave the clones out: the choice runs before the sanitizer is set up and would crash there.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__) && \
    !defined(__SANITIZE_THREAD__)
#define VELTRAN_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELTRAN_ROW_CLONES
#endif
