// peers: real readers of the files the program writes.
#pragma once
// Real readers of the files the program writes: ImageMagick, giflib's tools and poppler,
// started with an argument vector. Their output is what the tests compare.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace peers {

struct Result {
    int exitCode = -1;
    std::string out;
};

inline Result run(const std::string& program, const std::vector<std::string>& args) {
    QProcess p;
    QStringList a;
    for (const auto& s : args) a << QString::fromStdString(s);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromStdString(program), a);
    Result r;
    if (!p.waitForStarted(20000) || !p.waitForFinished(120000)) return r;
    r.exitCode = p.exitCode();
    r.out = p.readAll().toStdString();
    return r;
}

// The value after "key" up to the end of its line ("Quality: 90" -> "90"); empty when absent.
inline std::string field(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    if (at == std::string::npos) return "";
    size_t b = at + key.size();
    while (b < text.size() && (text[b] == ' ' || text[b] == '\t')) ++b;
    const size_t e = text.find('\n', b);
    return text.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

inline size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

}  // namespace peers
