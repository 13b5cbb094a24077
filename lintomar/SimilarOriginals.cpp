// The plain search for the most similar recorded original: every candidate's
// common subsequence with the text by dynamic programming over characters,
// O(length * length) each. Exact; slow for many candidates.
#include "lintomar/SimilarOriginals.h"

#include <algorithm>
#include <string>

namespace {

// The characters of text: a lead byte and the byte after it are one; a lead
// byte as the last byte is one alone.
std::vector<uint16_t> Characters(std::string_view text, const rtl::LeadByteTable& lead) {
  std::vector<uint16_t> chars;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (lead.lead[b] && i + 1 < text.size()) {
      chars.push_back(static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(text[i + 1])));
      ++i;
    } else {
      chars.push_back(b);
    }
  }
  return chars;
}

uint32_t CommonLength(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
  std::vector<uint32_t> row(b.size() + 1, 0);
  for (const uint16_t ca : a) {
    uint32_t diagonal = 0;
    for (size_t j = 1; j <= b.size(); ++j) {
      const uint32_t above = row[j];
      row[j] = ca == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
      diagonal = above;
    }
  }
  return row[b.size()];
}

int CompareIdentifiers(std::string_view a, std::string_view b) {
  auto fold = [](char c) {
    const auto u = static_cast<uint8_t>(c);
    return static_cast<uint8_t>(u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u);
  };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

bool TSimilarity::Similar() const { return total != 0 && uint64_t{10} * common >= uint64_t{3} * total; }

unsigned TSimilarity::Percent() const {
  return total == 0 ? 0 : static_cast<unsigned>((uint64_t{200} * common) / total);
}

TSimilarity Similarity(std::string_view a, std::string_view b, const rtl::LeadByteTable& lead) {
  const std::vector<uint16_t> ca = Characters(a, lead), cb = Characters(b, lead);
  return TSimilarity{CommonLength(ca, cb), static_cast<uint32_t>(ca.size() + cb.size())};
}

struct TSimilarOriginals::Impl {
  const rtl::LeadByteTable& lead;
  struct Candidate {
    std::vector<uint16_t> chars;
    std::string_view identifier;
    uint32_t number;
  };
  std::vector<Candidate> candidates;
};

TSimilarOriginals::TSimilarOriginals(const rtl::LeadByteTable& lead) : impl_(new Impl{lead, {}}) {}

TSimilarOriginals::~TSimilarOriginals() { delete impl_; }

void TSimilarOriginals::Add(std::string_view original, std::string_view identifier, uint32_t candidate) {
  impl_->candidates.push_back(Impl::Candidate{Characters(original, impl_->lead), identifier, candidate});
}

void TSimilarOriginals::Build() {}

TSimilarOriginals::Match TSimilarOriginals::FindBest(std::string_view text) const {
  Match best;
  const std::vector<uint16_t> chars = Characters(text, impl_->lead);
  if (chars.empty()) return best;
  std::string_view best_identifier;
  for (const Impl::Candidate& c : impl_->candidates) {
    const TSimilarity s{CommonLength(chars, c.chars), static_cast<uint32_t>(chars.size() + c.chars.size())};
    if (!s.Similar()) continue;
    if (best.found) {
      // Compare common/total exactly.
      const uint64_t mine = uint64_t{s.common} * best.similarity.total;
      const uint64_t theirs = uint64_t{best.similarity.common} * s.total;
      if (mine < theirs) continue;
      if (mine == theirs && CompareIdentifiers(c.identifier, best_identifier) >= 0) continue;
    }
    best.found = true;
    best.candidate = c.number;
    best.similarity = s;
    best_identifier = c.identifier;
  }
  return best;
}
