#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <type_traits>
#include <vector>

// One-to-one pairing of the elements of two vectors by a caller's score: every pair is
// scored, and pairs are chosen greedily from the highest score down.
class KvMatchMatrix final
{
public:
    struct Match
    {
        std::uint64_t left = 0;
        std::uint64_t right = 0;
        int score = 0;
    };

    // Every pair whose score is not 0 (negative ones included), highest score first; pairs
    // of equal score keep the order in which they were scored: by left, then right index.
    template <typename A, typename B>
    static std::vector<Match>
    all(const std::vector<A>& left, const std::vector<B>& right,
        std::type_identity_t<std::function<int(const A&, const B&)>> score)
    {
        std::vector<Match> matches;
        for (std::size_t i = 0; i < left.size(); ++i) {
            for (std::size_t j = 0; j < right.size(); ++j) {
                const int s = score(left[i], right[j]);
                if (s != 0)
                    matches.push_back(Match{i, j, s});
            }
        }
        std::stable_sort(matches.begin(), matches.end(),
                         [](const Match& a, const Match& b) { return a.score > b.score; });
        return matches;
    }

    // A greedy one-to-one choice among the pairs of all(): walking from the highest score
    // down, a pair is taken unless its left or its right element is already taken. The
    // result is in descending score order; no left and no right index occurs twice.
    template <typename A, typename B>
    static std::vector<Match>
    unique(const std::vector<A>& left, const std::vector<B>& right,
           std::type_identity_t<std::function<int(const A&, const B&)>> score)
    {
        const std::vector<Match> candidates = all<A, B>(left, right, score);
        std::set<std::uint64_t> leftTaken;
        std::set<std::uint64_t> rightTaken;
        std::vector<Match> chosen;
        for (const Match& m : candidates) {
            if (leftTaken.count(m.left) || rightTaken.count(m.right))
                continue;
            chosen.push_back(m);
            leftTaken.insert(m.left);
            rightTaken.insert(m.right);
        }
        return chosen;
    }
};
