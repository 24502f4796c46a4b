/*
 * Reads the tables that describe the corpus and turns their rows into a list of files to render.
 * rowsOf splits a table into words with line numbers, readSets and readThresholds check and
 * convert them, and listFiles walks the folder of each set, samples it if asked and sorts what it
 * found. Malformed rows and missing folders end in a CorpusError, with the file and line for a
 * row, so a caller gets a whole result or none.
 */
#include "CorpusSets.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sorvel::corpus {

namespace {

// The whitespace-separated words of each line that is neither blank nor a
// comment, with its line number.
std::vector<std::pair<int, std::vector<std::string>>> rowsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw CorpusError(file.string() + ": cannot be read");
    std::vector<std::pair<int, std::vector<std::string>>> rows;
    std::string line;
    // Blank and comment lines are counted too, so the numbers match what an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        // A comment may follow the words of a row, which also means that no word can contain a
        // '#'.
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;) row.push_back(word);
        if (!row.empty()) rows.emplace_back(number, std::move(row));
    }
    return rows;
}

std::size_t wholeNumber(const std::string& text, const std::string& where) {
    std::size_t used = 0;
    unsigned long long value = 0;
    try {
        value = std::stoull(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // Trailing text such as the x2 of 128x2 leaves used short of the size, and a failed or
    // overflowing conversion sets it to 0. The minus sign needs its own test, as stoull accepts -3
    // and wraps it round to a huge value.
    if (used != text.size() || text.empty() || text[0] == '-') {
        throw CorpusError(where + ": '" + text + "' is not a whole number");
    }
    return static_cast<std::size_t>(value);
}

double number(const std::string& text, const std::string& where) {
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // Written as a negation so that NaN, for which each comparison is false, is refused along with
    // negative values.
    if (used != text.size() || !(value >= 0)) throw CorpusError(where + ": '" + text + "' is not a number");
    return value;
}

std::vector<std::string> splitOnCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, ',');) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

// A hash spelled out here gives the same value on each platform, which std::hash does not promise;
// the samples depend on that. Bytes are taken as unsigned so that characters beyond ASCII do not
// vary with the sign of char.
uint64_t fnv1a(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

bool isSvgName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".svg";
}

}  // namespace

std::vector<SetSource> readSets(const std::filesystem::path& file) {
    std::vector<SetSource> sources;
    for (const auto& [line, row] : rowsOf(file)) {
        const std::string where = file.string() + ":" + std::to_string(line);
        if (row.size() != 6) {
            throw CorpusError(where + ": expected set, package, folder, skip, sample and box, found " +
                              std::to_string(row.size()) + " words");
        }
        SetSource source;
        source.set = row[0];
        source.package = row[1];
        source.folder = row[2];
        // A lone '-' stands for no skipped folders, because an empty column would vanish when the
        // row is split into words.
        if (row[3] != "-") source.skip = splitOnCommas(row[3]);
        // For the word all, sample stays unset, which listFiles reads as no sampling.
        if (row[4] != "all") source.sample = wholeNumber(row[4], where);
        const std::size_t by = row[5].find('x');
        if (by == std::string::npos)
            throw CorpusError(where + ": a box is WIDTHxHEIGHT, not '" + row[5] + "'");
        const std::size_t width = wholeNumber(row[5].substr(0, by), where);
        const std::size_t height = wholeNumber(row[5].substr(by + 1), where);
        // Checked before the casts below, so that a huge number cannot wrap into a plausible
        // int32_t.
        if (width < 1 || height < 1 || width > 8192 || height > 8192) {
            throw CorpusError(where + ": a box of 1 to 8192 pixels a side, not '" + row[5] + "'");
        }
        source.width = static_cast<int32_t>(width);
        source.height = static_cast<int32_t>(height);
        sources.push_back(std::move(source));
    }
    return sources;
}

// Keeps the count names with the smallest hashes. Whether a name is kept depends on its own hash
// and its rank, not on its place in the input, so adding a file to a set displaces at most one
// name of the sample.
std::vector<std::string> sampleByHash(std::vector<std::string> names, std::size_t count) {
    if (count < names.size()) {
        std::vector<std::pair<uint64_t, std::string>> ranked;
        // The hash is computed before the name is moved from, since std::move is only a cast and
        // the pair is built after both arguments are evaluated.
        for (std::string& name : names) ranked.emplace_back(fnv1a(name), std::move(name));
        // Pairs compare by hash first and by name second, so equal hashes still give a fixed
        // order.
        std::sort(ranked.begin(), ranked.end());
        names.clear();
        for (std::size_t k = 0; k < count; ++k) names.push_back(std::move(ranked[k].second));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<CorpusFile> listFiles(const std::vector<SetSource>& sources,
                                  const std::filesystem::path& corpus) {
    std::vector<CorpusFile> files;
    for (const SetSource& source : sources) {
        const std::filesystem::path package = corpus / source.package;
        const std::filesystem::path root = package / source.folder;
        if (!std::filesystem::is_directory(root)) {
            throw CorpusError(root.string() + " is missing: scripts/fetch-corpus fetches the sets");
        }
        std::vector<std::string> names;
        for (auto it = std::filesystem::recursive_directory_iterator(root);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            // A folder to skip is matched by its whole path below the set's folder: maps/astronomy
            // matches that folder only, and a plain astronomy would not.
            const std::string inside = std::filesystem::relative(it->path(), root).generic_string();
            if (it->is_directory() &&
                std::find(source.skip.begin(), source.skip.end(), inside) != source.skip.end()) {
                // Without this the iterator would go on into the folder, and files deeper inside
                // would be listed after all.
                it.disable_recursion_pending();
                continue;
            }
            // Icon themes name one picture under many names through links.
            if (it->is_symlink() || !it->is_regular_file() || !isSvgName(it->path())) continue;
            // Names are relative to the package, so the hashes, and with them the sample, do not
            // change with where the corpus is stored.
            names.push_back(std::filesystem::relative(it->path(), package).generic_string());
        }
        // Sampling is done row by row, so one set's size has no effect on another's sample.
        if (source.sample) names = sampleByHash(std::move(names), *source.sample);
        // Directory iteration has no fixed order, so a set that is not sampled is sorted here.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            files.push_back(
                {source.set, package / name, source.package + "/" + name, source.width, source.height});
        }
    }
    return files;
}

std::map<std::string, SetFigures> readThresholds(const std::filesystem::path& file) {
    std::map<std::string, SetFigures> thresholds;
    for (const auto& [line, row] : rowsOf(file)) {
        const std::string where = file.string() + ":" + std::to_string(line);
        if (row.size() != 9) {
            throw CorpusError(where +
                              ": expected set, files, the IoU's median, mean and worst, the "
                              "colour difference's median, mean and worst and refused, found " +
                              std::to_string(row.size()) + " words");
        }
        SetFigures t;
        t.files = wholeNumber(row[1], where);
        t.iouMedian = number(row[2], where);
        t.iouMean = number(row[3], where);
        t.iouWorst = number(row[4], where);
        t.colourMedian = number(row[5], where);
        t.colourMean = number(row[6], where);
        t.colourWorst = number(row[7], where);
        t.refused = wholeNumber(row[8], where);
        // emplace leaves an existing entry as it is and reports false, so a set given twice is an
        // error instead of one row quietly winning.
        if (!thresholds.emplace(row[0], t).second) throw CorpusError(where + ": set " + row[0] + " again");
    }
    return thresholds;
}

}  // namespace sorvel::corpus
