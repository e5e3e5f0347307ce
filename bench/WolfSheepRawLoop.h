// Wolves, sheep and grass as a plain C++ loop: the speed baseline of
// examples/wolf-sheep (bench/models_bench.cpp) and the reference its data is
// compared with (tests/examples). The same rules: each step the sheep, in a
// fresh random order, move to a random cell of their Moore neighbourhood
// (clamped at the edges), lose 1 energy, eat grown grass (+sheepGain, the
// cell counts down from regrowth again), die below energy 1 and breed with
// chance sheepReproduce (half the energy to a newborn in the cell); then the
// wolves move the same way, lose 1, eat a sheep of their cell (+wolfGain),
// die below energy 0 and breed with chance wolfReproduce; then every
// counting cell counts down. Newborns step from the next step on.
//
// Animals live in a pool of slots (a slot freed during a phase is reused
// only after it, so no newborn takes a turn in the phase of its birth); a
// sheep is linked into the list of its cell by slot numbers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

struct WolfSheepRawLoop {
    struct Parameters {
        unsigned side = 25, sheep = 60, wolves = 40, regrowth = 20;
        double sheepReproduce = 0.2, wolfReproduce = 0.1;
        int sheepGain = 5, wolfGain = 13;
    };
    struct Animal {
        int energy;
        unsigned x, y;
        unsigned slot;  // its place in the kind's live list
        int next, prev; // sheep: the others of its cell
        bool alive;
    };
    struct Kind {
        std::vector<Animal> pool;
        std::vector<int> live, order, free, freedNow;
    };

    Parameters p;
    Kind sheep, wolves;
    std::vector<int> sheepAt; // each cell's first sheep, or -1
    std::vector<unsigned> grass;
    std::mt19937 gen;

    WolfSheepRawLoop(const Parameters& parameters, uint32_t seed)
        : p(parameters), sheepAt(size_t{p.side} * p.side, -1), grass(sheepAt.size()), gen(seed) {
        for (unsigned& cell : grass)
            cell = chance(0.5) ? 0 : 1 + below(p.regrowth);
        for (unsigned i = 0; i < p.sheep; ++i)
            add(sheep, true, below(p.side), below(p.side), between(1, 2 * p.sheepGain));
        for (unsigned i = 0; i < p.wolves; ++i)
            add(wolves, false, below(p.side), below(p.side), between(1, 2 * p.wolfGain));
    }

    unsigned below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(gen); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    bool chance(double q) { return gen() * 0x1p-32 < q; }

    void link(int a, unsigned x, unsigned y) {
        Animal& s = sheep.pool[a];
        int& head = sheepAt[size_t{y} * p.side + x];
        s.x = x, s.y = y, s.prev = -1, s.next = head;
        if (head >= 0) sheep.pool[head].prev = a;
        head = a;
    }
    void unlink(int a) {
        Animal& s = sheep.pool[a];
        if (s.prev >= 0)
            sheep.pool[s.prev].next = s.next;
        else
            sheepAt[size_t{s.y} * p.side + s.x] = s.next;
        if (s.next >= 0) sheep.pool[s.next].prev = s.prev;
    }
    void add(Kind& k, bool isSheep, unsigned x, unsigned y, int energy) {
        int a;
        if (k.free.empty()) {
            a = static_cast<int>(k.pool.size());
            k.pool.push_back({});
        } else {
            a = k.free.back();
            k.free.pop_back();
        }
        k.pool[a] = {energy, x, y, static_cast<unsigned>(k.live.size()), -1, -1, true};
        k.live.push_back(a);
        if (isSheep) link(a, x, y);
    }
    void kill(Kind& k, bool isSheep, int a) {
        Animal& dead = k.pool[a];
        if (isSheep) unlink(a);
        int last = k.live.back();
        k.live[dead.slot] = last;
        k.pool[last].slot = dead.slot;
        k.live.pop_back();
        dead.alive = false;
        k.freedNow.push_back(a);
    }
    void move(Animal& a) {
        const int last = static_cast<int>(p.side) - 1;
        a.x = static_cast<unsigned>(std::clamp(static_cast<int>(a.x) + between(-1, 1), 0, last));
        a.y = static_cast<unsigned>(std::clamp(static_cast<int>(a.y) + between(-1, 1), 0, last));
        --a.energy;
    }
    void breed(Kind& k, bool isSheep, int a, double q) {
        if (!chance(q)) return;
        int half = k.pool[a].energy / 2;
        k.pool[a].energy -= half;
        add(k, isSheep, k.pool[a].x, k.pool[a].y, half);
    }
    template <class F> void phase(Kind& k, F&& turn) {
        k.order = k.live;
        std::shuffle(k.order.begin(), k.order.end(), gen);
        for (int a : k.order)
            if (k.pool[a].alive) turn(a);
        k.free.insert(k.free.end(), k.freedNow.begin(), k.freedNow.end());
        k.freedNow.clear();
    }

    void step() {
        phase(sheep, [&](int a) {
            unlink(a);
            move(sheep.pool[a]);
            Animal& s = sheep.pool[a];
            link(a, s.x, s.y);
            unsigned& cell = grass[size_t{s.y} * p.side + s.x];
            if (cell == 0) s.energy += p.sheepGain, cell = p.regrowth;
            if (s.energy < 1) return kill(sheep, true, a);
            breed(sheep, true, a, p.sheepReproduce);
        });
        phase(wolves, [&](int a) {
            Animal& w = wolves.pool[a];
            move(w);
            if (int prey = sheepAt[size_t{w.y} * p.side + w.x]; prey >= 0)
                w.energy += p.wolfGain, kill(sheep, true, prey);
            if (w.energy < 0) return kill(wolves, false, a);
            breed(wolves, false, a, p.wolfReproduce);
        });
        for (unsigned& cell : grass)
            cell -= cell > 0;
        sheep.free.insert(sheep.free.end(), sheep.freedNow.begin(), sheep.freedNow.end());
        sheep.freedNow.clear();
    }
    size_t sheepCount() const { return sheep.live.size(); }
    size_t wolfCount() const { return wolves.live.size(); }
    size_t grownCells() const { return std::count(grass.begin(), grass.end(), 0u); }
};
