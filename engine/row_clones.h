// VELTRAN_ROW_CLONES marks a plain row loop to be built three times, for every x86-64
// processor, for those with AVX2 and for those with AVX-512 (x86-64-v4), the best one chosen
// when the program starts. The loops stay ordinary C++ that the compiler vectorises (with
// floating-point contraction off for the whole program), so every build gives the same bytes.
// VELTRAN_ROW_CLONES_AVX2 leaves the AVX-512 build out: loops over interleaved colour bytes
// come out slower in its wider lanes. ThreadSanitizer builds leave the clones out: the choice
// runs before the sanitizer is set up and would crash there.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__) && \
    !defined(__SANITIZE_THREAD__)
#define VELTRAN_ROW_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#define VELTRAN_ROW_CLONES_AVX2 __attribute__((target_clones("avx2", "default")))
#else
#define VELTRAN_ROW_CLONES
#define VELTRAN_ROW_CLONES_AVX2
#endif
