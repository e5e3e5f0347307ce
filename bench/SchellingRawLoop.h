// Schelling's segregation model as a plain C++ loop: the speed baseline of
// examples/schelling (bench/models_bench.cpp) and the reference its data is
// compared with (tests/examples). The same rules: people of two groups, one
// per cell of a bounded square grid; each step, in a fresh random order, a
// person with fewer than minToBeHappy people of their group within the
// Chebyshev radius moves to an empty cell drawn uniformly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

struct SchellingRawLoop {
    struct Person {
        unsigned x, y, group;
    };
    unsigned side, radius, minToBeHappy;
    std::vector<int> cells; // the person in each cell, or -1
    std::vector<Person> people;
    std::vector<unsigned> order;
    std::mt19937 gen;

    SchellingRawLoop(unsigned side_, unsigned count, unsigned radius_, unsigned minToBeHappy_,
                     uint32_t seed)
        : side(side_), radius(radius_), minToBeHappy(minToBeHappy_),
          cells(size_t{side_} * side_, -1), order(count), gen(seed) {
        std::iota(order.begin(), order.end(), 0u);
        for (unsigned i = 0; i < count; ++i) {
            unsigned x = 0, y = 0;
            emptyCell(x, y);
            people.push_back({x, y, i % 2});
            cells[size_t{y} * side + x] = static_cast<int>(i);
        }
    }
    unsigned below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(gen); }
    // Uniform among the empty cells: draws, then a count after 64 misses.
    bool emptyCell(unsigned& x, unsigned& y) {
        for (int tries = 0; tries < 64; ++tries) {
            unsigned cx = below(side), cy = below(side);
            if (cells[size_t{cy} * side + cx] < 0) return x = cx, y = cy, true;
        }
        size_t empty = std::count(cells.begin(), cells.end(), -1);
        if (!empty) return false;
        size_t k = std::uniform_int_distribution<size_t>(0, empty - 1)(gen);
        for (size_t c = 0;; ++c)
            if (cells[c] < 0 && k-- == 0) return x = c % side, y = c / side, true;
    }
    bool isHappy(const Person& p) const {
        unsigned alike = 0;
        unsigned x0 = p.x > radius ? p.x - radius : 0, x1 = std::min(p.x + radius, side - 1);
        unsigned y0 = p.y > radius ? p.y - radius : 0, y1 = std::min(p.y + radius, side - 1);
        for (unsigned y = y0; y <= y1; ++y)
            for (unsigned x = x0; x <= x1; ++x) {
                int other = cells[size_t{y} * side + x];
                alike += other >= 0 && people[other].group == p.group;
            }
        return alike - 1 >= minToBeHappy; // not counting itself
    }
    void step() {
        std::shuffle(order.begin(), order.end(), gen);
        for (unsigned i : order) {
            Person& p = people[i];
            unsigned x, y;
            if (isHappy(p) || !emptyCell(x, y)) continue;
            cells[size_t{p.y} * side + p.x] = -1;
            cells[size_t{y} * side + x] = static_cast<int>(i);
            p.x = x, p.y = y;
        }
    }
    double happyFraction() const {
        unsigned happy = 0;
        for (const Person& p : people)
            happy += isHappy(p);
        return people.empty() ? 1 : static_cast<double>(happy) / people.size();
    }
};
