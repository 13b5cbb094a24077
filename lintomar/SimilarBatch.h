// The suggestions of many texts at once: the searches of TSimilarOriginals
// spread over threads. The results are those of FindBest, text by text.
#pragma once

#include <string_view>
#include <vector>

#include "lintomar/SimilarOriginals.h"

// The best match of each of texts, in their order, searched on up to threads
// threads (0: one for each processor the process may use); a few texts are
// searched on the calling thread alone.
std::vector<TSimilarOriginals::Match> FindBestOfEach(const TSimilarOriginals& originals,
                                                     const std::vector<std::string_view>& texts, unsigned threads = 0);
