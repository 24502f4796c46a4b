// The real-world corpus check: every file of the sets that
// scripts/fetch-corpus unpacks, rendered by `sorvel render` and by
// rsvg-convert at the same size and compared within a pixel
// (CorpusMeasure.h). Each set's median, mean and worst agreement must be no
// worse than its thresholds (thresholds.tsv), no more of its files refused,
// and no file may crash or hang our renderer. Prints a table of the sets, the files refused,
// crashed or without a reference, and the worst files with what the reader
// warned about them.
#include "CorpusMeasure.h"
#include "CorpusRender.h"
#include "CorpusSets.h"

#include "render/PngExport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace sorvel::corpus;

namespace {

// The limit holds for each process separately, so one file can keep a worker busy for about 240 s:
// once for our renderer and once for the reference. Passing it makes our run count as hung, while
// a late reference only leaves the file without one.
constexpr double kSecondsPerRendering = 120;

// The defaults, which parse overwrites option by option. SORVEL_SOURCE is fixed when the program
// is built, so the default paths do not depend on the working directory.
struct Options {
    fs::path corpus = fs::path(SORVEL_SOURCE) / "build" / "corpus";
    fs::path sets = fs::path(SORVEL_SOURCE) / "tests" / "corpus" / "sets.tsv";
    fs::path thresholds = fs::path(SORVEL_SOURCE) / "tests" / "corpus" / "thresholds.tsv";
    // Both are absent unless asked for. When writeThresholds is present, check neither reads nor
    // applies the present thresholds.
    std::optional<fs::path> pictures, writeThresholds;
    // Empty means every set.
    std::set<std::string> only;
    // hardware_concurrency may return 0 when the number is unknown; without the lower bound of 1
    // no worker would start and no file would be measured.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::size_t worst = 10;
};

constexpr const char* kUsage =
    "usage: corpus_check [--corpus DIR] [--sets FILE] [--thresholds FILE] [--jobs N] [--only SET]...\n"
    "                    [--worst N] [--pictures DIR] [--write-thresholds FILE]\n"
    "--pictures (or SORVEL_CORPUS_PICTURES) writes, per file, our picture, rsvg-convert's and their\n"
    "difference side by side into DIR/SET/; --write-thresholds writes today's figures as thresholds.\n";

// The order matters: check turns the value into an index into kStatusNames, so a status added or
// moved here needs the same change there.
enum class Status { measured, refused, crashed, hung, noReference };

// What measure found out about one file. The status starts as measured and is changed only where
// measure gives up early, so the agreement means something only while it is still measured.
struct FileOutcome {
    Status status = Status::measured;
    Agreement agreement;
    std::string message;                // why it was not measured
    std::vector<std::string> warnings;  // what the reader left out, each once
    double oursSeconds = 0, referenceSeconds = 0;
};

// The reader's warnings, without the prefix and the file's name.
std::vector<std::string> warningsIn(const std::string& err) {
    std::vector<std::string> warnings;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("warning: ");
        if (at == std::string::npos) continue;
        // 9 is the length of "warning: ", so the text starts right behind it.
        std::string text = line.substr(at + 9);
        // Cuts through the first ".svg: ", which is 6 characters long: "a/b.svg: no such filter"
        // becomes "no such filter". Text without it is kept whole.
        if (const std::size_t colon = text.find(".svg: "); colon != std::string::npos)
            text.erase(0, colon + 6);
        // Compared after the cutting, so that the same warning given twice is listed once. The
        // search is linear but keeps the order in which the warnings first appeared.
        if (std::find(warnings.begin(), warnings.end(), text) == warnings.end()) warnings.push_back(text);
    }
    return warnings;
}

// The last line that is no warning: what a refusing renderer said.
std::string lastMessage(const std::string& err) {
    std::istringstream lines(err);
    std::string message;
    for (std::string line; std::getline(lines, line);) {
        // Each fitting line replaces the one before, which leaves the last. If none fits, the
        // message stays empty.
        if (!line.empty() && line.find("warning: ") == std::string::npos) message = line;
    }
    return message;
}

// Flattens a name with folders into one file name, so that a set's pictures all lie directly in
// its folder: "a/b.svg" becomes "a_b.png".
std::string pictureName(const std::string& name) {
    std::string flat = name;
    std::replace(flat.begin(), flat.end(), '/', '_');
    return fs::path(flat).replace_extension(".png").string();
}

// Renders the file with our renderer first, then with the reference at the size ours came out, and
// compares the two. Each step that fails sets a status and returns, so the reference is not run
// for a file we could not draw. The file names in `scratch` are the same on every call, so no two
// threads may share that folder.
FileOutcome measure(const CorpusFile& file, const fs::path& scratch,
                    const std::optional<fs::path>& pictures) {
    FileOutcome outcome;
    const std::string oursPng = (scratch / "ours.png").string(),
                      referencePng = (scratch / "rsvg.png").string();
    // The previous file's pictures may still be here. Left in place, one could be taken for the
    // result of a run that wrote nothing. Removing a file that does not exist is no error.
    fs::remove(oursPng);
    fs::remove(referencePng);
    const ProcessOutcome ours =
        runProcess(ourRenderCommand(file.path.string(), oursPng, file.width, file.height),
                   (scratch / "ours.err").string(), kSecondsPerRendering);
    outcome.oursSeconds = ours.seconds;
    // Taken before the status is decided, so an outcome that ends early carries its warnings too.
    outcome.warnings = warningsIn(ours.err);
    // Tested ahead of the signal and the exit code, so a run that used up its time counts as hung
    // whatever else its outcome reports.
    if (ours.timedOut) {
        outcome.status = Status::hung;
        outcome.message =
            "still running after " + std::to_string(static_cast<int>(kSecondsPerRendering)) + " s";
        return outcome;
    }
    if (ours.signal != 0) {
        outcome.status = Status::crashed;
        outcome.message = std::string("ended by signal ") + std::to_string(ours.signal) + " (" +
                          strsignal(ours.signal) + ")";
        return outcome;
    }
    // An ordinary exit with an error is a refusal. Refusals are held to a number per set, whereas
    // a single crash or hang fails the set.
    if (ours.exitCode != 0) {
        outcome.status = Status::refused;
        outcome.message = lastMessage(ours.err);
        return outcome;
    }
    const harness::Picture mine = harness::loadPng(oursPng);
    // An exit code of 0 is not taken as proof of a picture. Counting this as a crash makes the set
    // fail instead of letting the file drop out of the figures.
    if (mine.width < 1 || mine.height < 1) {
        outcome.status = Status::crashed;
        outcome.message = "exited 0 without a picture";
        return outcome;
    }
    // The size asked for is that of our finished picture, not the one listed for the file, because
    // the comparison needs two pictures of equal size.
    const ProcessOutcome theirs =
        runProcess(referenceRenderCommand(file.path.string(), referencePng, mine.width, mine.height),
                   (scratch / "rsvg.err").string(), kSecondsPerRendering);
    outcome.referenceSeconds = theirs.seconds;
    // A failed reference run is given an empty picture. Ours is at least 1 by 1 here, so the size
    // test below sorts out failures and wrong sizes alike, and the exit code then picks the
    // message.
    const harness::Picture reference =
        theirs.exitCode == 0 ? harness::loadPng(referencePng) : harness::Picture{};
    if (reference.width != mine.width || reference.height != mine.height) {
        outcome.status = Status::noReference;
        outcome.message = theirs.exitCode == 0 ? "rsvg-convert gave another size"
                          : theirs.timedOut    ? "rsvg-convert still running after the time it was given"
                                               : "rsvg-convert: " + lastMessage(theirs.err);
        return outcome;
    }
    // The pictures written below are made from these same two renderings, so they show what was
    // compared.
    const Rendering a = overWhite(mine), b = overWhite(reference);
    outcome.agreement = compareWithinAPixel(a, b);
    if (pictures) {
        const fs::path folder = *pictures / file.set;
        // Several workers may arrive here for the same set; a folder that already exists is no
        // error.
        fs::create_directories(folder);
        harness::writePng(sideBySide(a, b), (folder / pictureName(file.name)).string());
    }
    return outcome;
}

// Takes its values by copy because it sorts them. They must not be empty, or half - 1 would wrap
// around; runsOf skips such sets. For 1, 2, 4, 9 half is 2 and the result is (2 + 4) / 2 = 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Needs at least one value too, since an empty list would divide 0 by 0.
double mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

// The figures a set is held to, each with the way it gets worse and the
// places its threshold keeps: written, a threshold is the figure rounded
// toward worse at those places and moved one unit further, so that a change
// of a few pixels in a set passes and a file drawn worse does not.
struct Figure {
    const char* name;
    // A pointer to the member lets the same table entry read a figure from a measured set and from
    // its thresholds.
    double SetFigures::*value;
    bool higherIsBetter;
    // Places kept in a written threshold. A failure message shows the measured figure with one
    // place more.
    int digits;
};
// The order is that of the columns in the thresholds file. writeThresholds puts the gap between
// the two groups after the third entry, so the IoU figures must stay the first three.
constexpr Figure kFigures[] = {
    {"IoU median", &SetFigures::iouMedian, true, 3},
    {"IoU mean", &SetFigures::iouMean, true, 3},
    {"IoU worst", &SetFigures::iouWorst, true, 3},
    {"colour median", &SetFigures::colourMedian, false, 2},
    {"colour mean", &SetFigures::colourMean, false, 2},
    {"colour worst", &SetFigures::colourWorst, false, 2},
};

// Formats in a stream of its own, so the precision set here does not linger on the stream the text
// is printed to.
std::string fixed(double value, int digits) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(digits) << value;
    return s.str();
}

// One set's run: its figures, what could not be measured, the time each
// renderer took.
struct SetRun {
    // Holds the counts of files and of refusals as well, because those two are compared with
    // thresholds.
    SetFigures figures;
    // These have no threshold: a crash or a hang always fails the set, and a missing reference is
    // only reported.
    std::size_t measured = 0, crashed = 0, hung = 0, noReference = 0;
    // Sums over the files. With several workers they can exceed the time that passed on the clock.
    double oursSeconds = 0, referenceSeconds = 0;
    // The files whose shapes and whose colours agree least.
    std::optional<std::size_t> worstShapes, worstColours;
};

// Gathers the outcomes by set in one pass, then works out the figures of each set from the
// collected values. files[k] and outcomes[k] must belong to the same file. The worst files are
// kept as indexes into these two lists, so they are valid only together with them.
std::map<std::string, SetRun> runsOf(const std::vector<CorpusFile>& files,
                                     const std::vector<FileOutcome>& outcomes) {
    std::map<std::string, SetRun> runs;
    std::map<std::string, std::vector<double>> ious, colours;
    for (std::size_t k = 0; k < files.size(); ++k) {
        // The first file of a set creates its entry, so a set without files does not appear in the
        // result at all.
        SetRun& run = runs[files[k].set];
        const FileOutcome& o = outcomes[k];
        ++run.figures.files;
        run.oursSeconds += o.oursSeconds;
        run.referenceSeconds += o.referenceSeconds;
        switch (o.status) {
        case Status::measured:
            ++run.measured;
            // Only a strictly lower value replaces the index, so of equal files the first one
            // listed is named.
            if (!run.worstShapes || o.agreement.iou < outcomes[*run.worstShapes].agreement.iou) {
                run.worstShapes = k;
            }
            if (!run.worstColours ||
                o.agreement.colourDifference > outcomes[*run.worstColours].agreement.colourDifference) {
                run.worstColours = k;
            }
            ious[files[k].set].push_back(o.agreement.iou);
            colours[files[k].set].push_back(o.agreement.colourDifference);
            break;
        case Status::refused: ++run.figures.refused; break;
        case Status::crashed: ++run.crashed; break;
        case Status::hung: ++run.hung; break;
        case Status::noReference: ++run.noReference; break;
        }
    }
    for (auto& [set, run] : runs) {
        const std::vector<double>& i = ious[set];
        const std::vector<double>& c = colours[set];
        // Nothing in this set was measured, and median, mean and the iterators below all need a
        // value. Both lists grow together, so testing one is enough.
        if (i.empty()) continue;
        SetFigures& f = run.figures;
        f.iouMedian = median(i);
        f.iouMean = mean(i);
        f.iouWorst = *std::min_element(i.begin(), i.end());
        f.colourMedian = median(c);
        f.colourMean = mean(c);
        f.colourWorst = *std::max_element(c.begin(), c.end());
    }
    return runs;
}

// The ways a set falls short of its thresholds, one line each.
std::vector<std::string> shortfalls(const std::string& set, const SetRun& run, const SetFigures* t) {
    std::vector<std::string> out;
    // Adds a line only when `bad` holds, though the text is built either way.
    auto fails = [&](bool bad, const std::string& what) {
        if (bad) out.push_back(set + ": " + what);
    };
    const SetFigures& f = run.figures;
    // Crashes and hangs come before the test for missing thresholds, so they are reported for a
    // new set too.
    fails(run.crashed > 0, std::to_string(run.crashed) + " files crash our renderer");
    fails(run.hung > 0, std::to_string(run.hung) + " files hang our renderer");
    if (!t) {
        out.push_back(set + ": no thresholds (--write-thresholds writes today's)");
        return out;
    }
    // A set that lost files could look better merely because its poor ones are gone.
    fails(f.files < t->files, std::to_string(f.files) + " files, fewer than " + std::to_string(t->files));
    fails(f.refused > t->refused,
          std::to_string(f.refused) + " files refused, more than " + std::to_string(t->refused));
    for (const Figure& figure : kFigures) {
        const double now = f.*figure.value, least = t->*figure.value;
        // The unrounded figure is compared, and a figure equal to its threshold passes. The extra
        // place in the message keeps a near miss readable: 0.9496 against 0.950 prints as "0.9496
        // below 0.950", where three places would show the same number twice.
        fails(figure.higherIsBetter ? now < least : now > least,
              std::string(figure.name) + " " + fixed(now, figure.digits + 1) +
                  (figure.higherIsBetter ? " below " : " above ") + fixed(least, figure.digits));
    }
    return out;
}

void writeThresholds(const fs::path& file, const std::map<std::string, SetRun>& runs) {
    std::ofstream out(file);
    out << "# Each set's figures as measured, which it must keep to: written by\n"
        << "# corpus_check --write-thresholds, after a change that makes a set agree better.\n"
        << "# set         files  IoU: median   mean  worst  colour: median   mean  worst  refused\n";
    for (const auto& [set, run] : runs) {
        out << std::left << std::setw(14) << set << std::right << std::setw(5) << run.figures.files
            << "      ";
        for (const Figure& figure : kFigures) {
            // For an IoU of 0.95678 the scale is 1000: floor gives 956, one less is 955, and 0.955
            // is written. For a colour difference of 1.234 the scale is 100: ceil gives 124, one
            // more is 125, and 1.25 is written. The lower bound of 0 stops an IoU near 0 from
            // giving a negative threshold.
            const double scale = std::pow(10.0, figure.digits), v = run.figures.*figure.value;
            out << std::setw(figure.higherIsBetter ? 7 : 8)
                << fixed(std::max(0.0, figure.higherIsBetter ? std::floor(v * scale) - 1
                                                             : std::ceil(v * scale) + 1) /
                             scale,
                         figure.digits);
            // Comparing addresses works because the loop takes each entry by reference, not as a
            // copy.
            if (&figure == &kFigures[2]) out << "        ";
        }
        // Refusals, like the number of files, are written exactly, with no room added.
        out << std::setw(9) << run.figures.refused << "\n";
    }
    // A stream keeps its failed state, so this one test covers a file that did not open as well as
    // a write that failed on the way.
    if (!out) throw CorpusError(file.string() + ": cannot be written");
}

// Renderers that draw text find the same fonts, whatever else the machine
// has installed: the project's font packages (those the page's program has
// too). rsvg-convert's text, and so the reference, would otherwise change
// with the fonts present.
void pinFonts(const fs::path& scratch) {
    // Each folder is paired with the package that provides it, which is used only for the message
    // when the folder is missing.
    static const std::pair<const char*, const char*> kFonts[] = {
        {"/usr/share/fonts/truetype/dejavu", "fonts-dejavu-core"},
        {"/usr/share/fonts/truetype/liberation2", "fonts-liberation2"},
        {"/usr/share/fonts/truetype/wqy", "fonts-wqy-microhei"},
        {"/usr/share/fonts/truetype/lohit-devanagari", "fonts-lohit-deva"},
    };
    const fs::path config = scratch / "fonts.conf";
    std::ofstream out(config);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
           "\"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    for (const auto& [folder, package] : kFonts) {
        if (!fs::is_directory(folder)) {
            // Stops the whole check, since going on with a font missing would change the figures
            // without any sign of why.
            throw CorpusError(std::string(folder) + " is missing: scripts/install-deps installs " + package);
        }
        out << "  <dir>" << folder << "</dir>\n";
    }
    // The font cache lies in the scratch folder as well, so it is built for this run and removed
    // with it.
    out << "  <cachedir>" << (scratch / "fontconfig").string()
        << "</cachedir>\n  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n";
    // The renderers inherit this variable when they are started. It has to be set before the
    // worker threads exist, because changing the environment while other threads read it is not
    // safe. The stream is closed on return, so the file is complete before the first rendering.
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
}

Options parse(int argc, char** argv) {
    Options o;
    // Read before the arguments, so that --pictures wins over the variable. An empty variable
    // counts as not set.
    if (const char* pictures = std::getenv("SORVEL_CORPUS_PICTURES"); pictures && *pictures)
        o.pictures = pictures;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        // Moves k on to the value, so the loop's own step then goes past it. Whatever follows the
        // option is taken, even if it looks like an option itself.
        auto value = [&]() -> std::string {
            if (k + 1 >= argc) throw CorpusError(a + " needs a value\n" + kUsage);
            return argv[++k];
        };
        auto count = [&](const std::string& text) {
            const long n = std::strtol(text.c_str(), nullptr, 10);
            // strtol gives 0 for text that holds no number, which the range refuses as well. The
            // test comes before the conversion to unsigned, where a negative number would turn
            // into a huge one.
            if (n < 1 || n > 1024) throw CorpusError(a + " takes 1 to 1024, not '" + text + "'");
            return static_cast<unsigned>(n);
        };
        if (a == "--corpus")
            o.corpus = value();
        else if (a == "--sets")
            o.sets = value();
        else if (a == "--thresholds")
            o.thresholds = value();
        else if (a == "--pictures")
            o.pictures = value();
        else if (a == "--write-thresholds")
            o.writeThresholds = value();
        else if (a == "--only")
            o.only.insert(value());
        else if (a == "--jobs" || a == "-j")
            o.jobs = count(value());
        else if (a == "--worst")
            o.worst = count(value());
        else
            throw CorpusError("unknown option " + a + "\n" + kUsage);
    }
    return o;
}

// Reads the lists first, so that a mistake in them shows before any rendering starts. The files
// are then measured in parallel, and after the workers are joined one thread does all the summing
// and printing. Returns 0 when every set passes or thresholds were written, and 1 otherwise.
int check(const Options& o) {
    std::vector<SetSource> sources = readSets(o.sets);
    if (!o.only.empty()) {
        sources.erase(std::remove_if(sources.begin(), sources.end(),
                                     [&](const SetSource& s) { return !o.only.count(s.set); }),
                      sources.end());
        if (sources.empty()) throw CorpusError("no set of that name in " + o.sets.string());
    }
    const std::vector<CorpusFile> files = listFiles(sources, o.corpus);
    // Not read when they are about to be written, so the file may still be missing then.
    const std::map<std::string, SetFigures> thresholds =
        o.writeThresholds ? std::map<std::string, SetFigures>{} : readThresholds(o.thresholds);

    // The process id keeps two checks running at the same time out of each other's folder.
    const fs::path scratch = fs::temp_directory_path() / ("sorvel-corpus-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    pinFonts(scratch);
    // Given its full size before the threads start. Each worker writes only to the elements it has
    // claimed, so the list never moves and needs no lock.
    std::vector<FileOutcome> outcomes(files.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    const auto start = std::chrono::steady_clock::now();
    for (unsigned j = 0; j < o.jobs; ++j) {
        // j is captured by value because the loop changes it while the thread runs. Everything
        // else is taken by reference and outlives the threads, which are joined below.
        workers.emplace_back([&, j] {
            const fs::path own = scratch / std::to_string(j);
            fs::create_directories(own);
            // Each increment hands out an index once, so no file is measured twice, and a slow
            // file delays only its own worker. Every worker takes one index past the end before it
            // stops: 5 files and 2 workers leave `next` at 7.
            for (std::size_t k; (k = next++) < files.size();) {
                try {
                    outcomes[k] = measure(files[k], own, o.pictures);
                } catch (const std::exception& e) {
                    // An exception that left the thread's function would end the whole program.
                    // Recorded as a crash, it fails the file's set and the other files are still
                    // measured.
                    outcomes[k].status = Status::crashed;
                    outcomes[k].message = std::string("the check itself failed on it: ") + e.what();
                }
            }
        });
    }
    // From here on the outcomes are read by this thread alone.
    for (std::thread& w : workers) w.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(scratch);

    const std::map<std::string, SetRun> runs = runsOf(files, outcomes);
    std::cout << std::left << std::setw(14) << "set" << std::right << std::setw(6) << "files" << std::setw(8)
              << "refused" << std::setw(8) << "crashed" << std::setw(7) << "no ref"
              << "   IoU: median   mean  worst"
              << "   colour: median  mean  worst" << std::setw(9) << "ours s" << std::setw(9) << "rsvg s"
              << "\n";
    std::size_t total = 0;
    for (const auto& [set, run] : runs) {
        const SetFigures& f = run.figures;
        total += f.files;
        // The crashed column adds the hung files; the list further down tells the two apart.
        std::cout << std::left << std::setw(14) << set << std::right << std::setw(6) << f.files
                  << std::setw(8) << f.refused << std::setw(8) << run.crashed + run.hung << std::setw(7)
                  << run.noReference << std::setw(14) << fixed(f.iouMedian, 4) << std::setw(7)
                  << fixed(f.iouMean, 4) << std::setw(7) << fixed(f.iouWorst, 4) << std::setw(17)
                  << fixed(f.colourMedian, 2) << std::setw(6) << fixed(f.colourMean, 2) << std::setw(7)
                  << fixed(f.colourWorst, 2) << std::setw(9) << fixed(run.oursSeconds, 1) << std::setw(9)
                  << fixed(run.referenceSeconds, 1) << "\n";
    }
    std::cout << total << " files in " << fixed(seconds, 1) << " s on " << o.jobs
              << " jobs\nEach set's worst:\n";
    for (const auto& [set, run] : runs) {
        // The first measured file sets both indexes, so when this one is present the other is too.
        if (!run.worstShapes) continue;
        const std::size_t shapes = *run.worstShapes, colours = *run.worstColours;
        std::cout << "  " << std::left << std::setw(14) << set << std::right << "IoU "
                  << fixed(outcomes[shapes].agreement.iou, 4) << "  " << files[shapes].name << "\n"
                  << "  " << std::setw(18) << "colour " << std::setw(6)
                  << fixed(outcomes[colours].agreement.colourDifference, 2) << "  " << files[colours].name
                  << "\n";
    }

    // Indexed by Status, in the order of its declaration.
    static const char* const kStatusNames[] = {"measured", "refused", "CRASHED", "HUNG", "no reference"};
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (outcomes[k].status == Status::measured) continue;
        std::cout << kStatusNames[static_cast<int>(outcomes[k].status)] << ": " << files[k].set << " "
                  << files[k].name << ": " << outcomes[k].message << "\n";
    }
    // Sorts indexes, not outcomes, because the same index also finds the file's set and name.
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (outcomes[k].status == Status::measured) order.push_back(k);
    }
    // A stable sort keeps files with equal IoU in their listed order, so the finishing order of
    // the workers does not show in the output. The colour difference plays no part in the order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return outcomes[a].agreement.iou < outcomes[b].agreement.iou;
    });
    // The minimum makes sure this only shortens the list; growing it would add zeros, which are
    // valid indexes of the first file.
    order.resize(std::min(order.size(), o.worst));
    std::cout << "The " << order.size() << " files that agree least:\n";
    for (const std::size_t k : order) {
        const FileOutcome& f = outcomes[k];
        std::cout << std::fixed << std::setprecision(4) << "  " << f.agreement.iou << std::setprecision(2)
                  << std::setw(7) << f.agreement.colourDifference << "  " << files[k].set << " "
                  << files[k].name << "\n";
        for (const std::string& w : f.warnings) std::cout << "      warned: " << w << "\n";
    }

    // Ends before the sets are judged, since the figures just written are the thresholds from now
    // on.
    if (o.writeThresholds) {
        writeThresholds(*o.writeThresholds, runs);
        std::cout << "thresholds written to " << o.writeThresholds->string() << "\n";
        return 0;
    }
    std::size_t failed = 0;
    for (const auto& [set, run] : runs) {
        // Goes by the sets that were run. Thresholds of other sets are left alone, which is what
        // lets --only check a part of them.
        const auto t = thresholds.find(set);
        const std::vector<std::string> lines =
            shortfalls(set, run, t == thresholds.end() ? nullptr : &t->second);
        for (const std::string& line : lines) std::cout << "FAILED: " << line << "\n";
        // Adds 1 for a set with shortfalls, however many lines it has, so that `failed` can be
        // subtracted from the number of sets.
        failed += !lines.empty();
    }
    std::cout << "corpus: " << runs.size() - failed << " sets within their thresholds, " << failed
              << " not\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Help is recognised only as the first argument; anywhere later parse rejects it as an
        // unknown option.
        if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
            std::cout << kUsage;
            return 0;
        }
        return check(parse(argc, argv));
    } catch (const CorpusError& e) {
        std::cerr << "corpus_check: " << e.what() << "\n";
        // 2 tells a check that could not be carried out, such as one with a wrong option or a
        // missing font, from the 1 of a set that missed its thresholds.
        return 2;
    }
}
