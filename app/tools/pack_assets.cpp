// Build step: turns the front end's served tree into the embedded asset
// table. Every file becomes one Brotli stream in `assets.bin`; the index
// `assets_index.inc` lists the records sorted by key ("/" + the path inside
// the tree). Outputs are rewritten only when their content changes, so an
// unchanged tree does not relink the program.
// Usage: pack_assets <served-tree> <output-folder>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <brotli/encode.h>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string key;
  std::vector<unsigned char> stored;
  std::size_t decoded_size;
};

bool read_file(const fs::path& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Quality 9 for the many small files; files over 1 MiB (the fonts, the main
// bundle and its source map) at quality 5, which compresses them ten times
// faster for about 7 % more bytes: every build packs the whole tree.
int quality_for(std::size_t size) { return size > (std::size_t{1} << 20) ? 5 : 9; }

bool compress(const std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
  std::size_t size = BrotliEncoderMaxCompressedSize(in.size());
  if (size == 0) size = in.size() + 1024;
  out.resize(size);
  if (!BrotliEncoderCompress(quality_for(in.size()), BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(), in.data(),
                             &size, out.data()))
    return false;
  out.resize(size);
  return true;
}

// A key as a C string literal; every byte outside plain ASCII letters and
// digits is written as a three-digit octal escape.
std::string c_literal(const std::string& key) {
  std::string out = "\"";
  for (unsigned char ch : key) {
    if (std::isalnum(ch) || ch == '/' || ch == '.' || ch == '_' || ch == '-') {
      out += static_cast<char>(ch);
    } else {
      char buffer[5];
      std::snprintf(buffer, sizeof buffer, "\\%03o", ch);
      out += buffer;
    }
  }
  return out + "\"";
}

bool write_if_changed(const fs::path& path, const std::string& content) {
  std::vector<unsigned char> old;
  if (fs::exists(path) && read_file(path, old) && std::string(old.begin(), old.end()) == content) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "pack_assets: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: pack_assets <served-tree> <output-folder>");
  const fs::path root = argv[1];
  const fs::path out_dir = argv[2];
  std::error_code error;
  if (!fs::is_regular_file(root / "index.html", error))
    return fail("no index.html in " + root.string() + ": build the front end first (node frontend/build/build.mjs)");

  std::vector<Entry> entries;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    Entry entry;
    entry.key = "/" + fs::relative(it->path(), root).generic_string();
    std::vector<unsigned char> content;
    if (!read_file(it->path(), content)) return fail("cannot read " + it->path().string());
    entry.decoded_size = content.size();
    if (!compress(content, entry.stored)) return fail("cannot compress " + it->path().string());
    entries.push_back(std::move(entry));
  }
  if (error) return fail("cannot list " + root.string() + ": " + error.message());
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

  std::string blob;
  std::ostringstream index;
  for (const Entry& entry : entries) {
    index << "{" << c_literal(entry.key) << ", " << blob.size() << "u, " << entry.stored.size() << "u, "
          << entry.decoded_size << "u},\n";
    blob.append(entry.stored.begin(), entry.stored.end());
  }
  fs::create_directories(out_dir, error);
  if (!write_if_changed(out_dir / "assets.bin", blob) || !write_if_changed(out_dir / "assets_index.inc", index.str()))
    return fail("cannot write the asset table to " + out_dir.string());
  std::printf("pack_assets: %zu assets, %zu bytes stored\n", entries.size(), blob.size());
  return 0;
}
