// What the machine charges for the two things a large knowledge base waits on: a memory read
// that depends on the one before (following a chain of random links) against the same number of
// independent random reads, over tables of growing size; and the first touch of fresh pages
// (the kernel's page fault). Build and run by hand: gcc -O2 -o machine bench/machine.c && ./machine
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static uint64_t state = 88172645463325252ull;
static uint64_t Random(void) { // xorshift64
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

enum { kLine = 8, kSteps = 2000000 }; // one link per 64-byte line
volatile size_t sink;                 // keeps the reads from being optimised away

static void Latency(size_t mb) {
    const size_t n = (mb << 20) / 64;
    size_t* order = malloc(n * sizeof *order);
    size_t* next = calloc(n * kLine, sizeof *next);
    size_t* picks = malloc(kSteps * sizeof *picks);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    for (size_t i = n - 1; i > 0; --i) { // a random cycle through every line
        const size_t j = Random() % (i + 1), t = order[i];
        order[i] = order[j];
        order[j] = t;
    }
    for (size_t i = 0; i < n; ++i)
        next[order[i] * kLine] = order[(i + 1) % n] * kLine;
    for (size_t i = 0; i < kSteps; ++i)
        picks[i] = (Random() % n) * kLine;

    size_t p = 0, sum = 0;
    double t0 = Now();
    for (size_t i = 0; i < kSteps; ++i)
        p = next[p];
    double t1 = Now();
    for (size_t i = 0; i < kSteps; ++i)
        sum += next[picks[i]];
    double t2 = Now();
    sink = p + sum;
    printf("%4zu MB: dependent read %6.1f ns, independent read %5.1f ns\n", mb,
           (t1 - t0) * 1e9 / kSteps, (t2 - t1) * 1e9 / kSteps);
    free(order);
    free(next);
    free(picks);
}

static void PageFaults(size_t mb) {
    const size_t bytes = mb << 20;
    double t0 = Now();
    // Fresh pages straight from the kernel: a block from the allocator may reuse touched ones.
    volatile char* block =
        mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return;
    for (size_t i = 0; i < bytes; i += 4096)
        block[i] = 1;
    double t1 = Now();
    printf("%4zu MB touched: %.2f us per 4 KiB page\n", mb,
           (t1 - t0) * 1e6 / (double)(bytes / 4096));
    munmap((void*)block, bytes);
}

int main(void) {
    const size_t sizes[] = {1, 4, 16, 64, 256};
    for (size_t k = 0; k < sizeof sizes / sizeof *sizes; ++k)
        Latency(sizes[k]);
    PageFaults(20);
    PageFaults(300);
    return 0;
}
