// The corpus's sets as sets.tsv names them (which folders of which fetched
// packages, how many of their files, at what size) and the thresholds each
// set is held to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvel::corpus {

class CorpusError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row of sets.tsv: the SVG files under `folder` of `package` (a folder
// of the fetched corpus, "deb/NAME" or "npm/NAME"), leaving out the
// sub-folders `skip` names, `sample` of them (all when absent) drawn by a
// fixed hash of their names, each rendered inside `width` x `height` pixels.
struct SetSource {
    std::string set;
    std::string package;
    std::string folder;
    std::vector<std::string> skip;
    std::optional<std::size_t> sample;
    int32_t width = 256, height = 256;
};

struct CorpusFile {
    std::string set;
    std::filesystem::path path;
    std::string name;  // the package and the path inside it
    int32_t width = 256, height = 256;
};

// The rows of a sets file, in order; throws CorpusError naming the line of a
// row it cannot read.
std::vector<SetSource> readSets(const std::filesystem::path& file);

// The files of every row, in the rows' order and each row's in name order;
// throws CorpusError for a package folder that is missing (not fetched).
std::vector<CorpusFile> listFiles(const std::vector<SetSource>& sources, const std::filesystem::path& corpus);

// The `count` names of `names` that a fixed 64-bit FNV-1a hash of each name
// puts first, in name order: the same names on every machine, and a file
// added to a package displaces at most one of them.
std::vector<std::string> sampleByHash(std::vector<std::string> names, std::size_t count);

// A set's figures: as measured, or as its thresholds, which it must keep to
// (at least `files` files, medians, means and worst values no worse, at most
// `refused` files the reader refuses). The mean moves when a few files of a
// large set get worse, where its median and its worst (often a file of a
// feature not drawn at all) may not.
struct SetFigures {
    std::size_t files = 0;
    double iouMedian = 1, iouMean = 1, iouWorst = 1;
    double colourMedian = 0, colourMean = 0, colourWorst = 0;
    std::size_t refused = 0;
};

std::map<std::string, SetFigures> readThresholds(const std::filesystem::path& file);

}  // namespace sorvel::corpus
