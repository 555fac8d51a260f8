#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace vorrel::storage {

// The positions of `items` ordered by their `timestamp`, newest first; equal times keep their order.
template <typename T>
std::vector<std::uint32_t> newest_first_order(std::vector<T> const& items) {
    std::vector<std::uint32_t> order(items.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return items[a].timestamp > items[b].timestamp; });
    return order;
}

// Moves each item to its place: `order[k]` is the position of the item that belongs at k. Each cycle of the
// permutation is followed once, so every item moves once; sorting records of several texts directly would
// move each of them many times.
template <typename T>
void place_in_order(std::vector<T>& items, std::vector<std::uint32_t> order) {
    for (std::uint32_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        T held = std::move(items[start]);
        std::uint32_t at = start;
        while (order[at] != start) {
            std::uint32_t const from = order[at];
            items[at] = std::move(items[from]);
            order[at] = at;
            at = from;
        }
        items[at] = std::move(held);
        order[at] = at;
    }
}

} // namespace vorrel::storage
