/* The keys of the index benchmarks, made the same way by the C floor and by
   the build it is measured against: random keys of 10 letters from 12 (a few
   repeat), towns (25 bytes, 20 distinct values) and names (20 bytes, surname
   and first name, many sharing a prefix). */
#ifndef BENCH_KEYS_H
#define BENCH_KEYS_H
#include <stdint.h>
#include <string.h>

enum { key_count = 1000000 };

static inline uint32_t next_random(uint64_t* state) {
    *state = *state * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(*state >> 33);
}

/* The width of a kind's keys: 0 for an unknown kind. */
static inline int key_width(const char* kind) {
    if (strcmp(kind, "random") == 0) return 10;
    if (strcmp(kind, "towns") == 0) return 25;
    if (strcmp(kind, "names") == 0) return 20;
    return 0;
}

/* Key i (0-based) of a kind into `to`, key_width(kind) bytes, blank-padded. */
static inline void make_key(const char* kind, uint64_t* state, char* to) {
    static const char* towns[20] = {
        "PARIS", "MARSEILLE", "LYON", "TOULOUSE", "NICE", "NANTES", "STRASBOURG",
        "MONTPELLIER", "BORDEAUX", "LILLE", "RENNES", "REIMS", "SAINT-ETIENNE",
        "SAINT-DENIS", "SAINT-PIERRE", "LE HAVRE", "TOULON", "GRENOBLE", "DIJON",
        "ANGERS"};
    static const char* surnames[25] = {
        "MARTIN", "MARTINEZ", "MARTINET", "BERNARD", "BERNARDI", "DUBOIS", "DUBOISSON",
        "THOMAS", "THOMASSIN", "ROBERT", "ROBERTSON", "RICHARD", "PETIT", "PETITJEAN",
        "DURAND", "DURANDEAU", "LEROY", "MOREAU", "SIMON", "SIMONET", "LAURENT",
        "LEFEBVRE", "LEFEVRE", "MICHEL", "GARCIA"};
    static const char* given[16] = {
        "JEAN", "JEANNE", "JEAN-PIERRE", "JEAN-PAUL", "MARIE", "MARIE-CLAIRE", "PIERRE",
        "PAUL", "PAULINE", "ANNE", "ANNIE", "LOUIS", "LOUISE", "CLAUDE", "MICHEL", "ALAIN"};
    int width = key_width(kind);
    memset(to, ' ', (size_t)width);
    if (width == 10) {
        for (int i = 0; i < 10; ++i) to[i] = (char)('A' + next_random(state) % 12);
    } else if (width == 25) {
        const char* t = towns[next_random(state) % 20];
        memcpy(to, t, strlen(t));
    } else {
        const char* s = surnames[next_random(state) % 25];
        const char* g = given[next_random(state) % 16];
        size_t n = strlen(s);
        memcpy(to, s, n);
        memcpy(to + n + 1, g, strlen(g) < 19 - n ? strlen(g) : 19 - n);
    }
}
#endif
