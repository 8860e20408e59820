// Rendering a generator's next samples into the reader's block.
#include "sources/generator_source.h"

#include <algorithm>

namespace velkor {

Result<SourceRead> GeneratorSource::read(std::vector<float>& block, size_t max_samples) {
    const size_t count = std::min(max_samples, kGeneratorBlock);
    render(generator, count, kSampleRate, block);
    rendered += count;
    return Result<SourceRead>::success({count, false});
}

} // namespace velkor
