#pragma once
// A problem found in a content file, located as precisely as the file allows, or
// met loading a scene (World::LastLoadProblems). Printed in the compiler
// convention so editors can jump to it:
//   content/scenes/level1.json:12:9: /objects/0/components/1/Speed: expected a number, found "fast"

#include <string>
#include <vector>

namespace engine {

enum class Severity { Error, Warning };

struct Problem {
    std::string file;     // as given to the loader (relative to the working directory)
    std::string pointer;  // JSON pointer of the offending value; empty for the whole file
    std::string message;
    Severity severity = Severity::Error;
    int line = 0;    // 1-based; 0 when unknown
    int column = 0;  // 1-based; 0 when unknown

    std::string Format() const;
};

class Problems {
  public:
    void Error(std::string file, std::string pointer, std::string message);
    void Warning(std::string file, std::string pointer, std::string message);
    void Add(Problem problem) { list_.push_back(std::move(problem)); }
    void Append(const Problems& other);

    bool HasErrors() const;
    std::size_t ErrorCount() const;
    const std::vector<Problem>& List() const { return list_; }
    std::vector<Problem>& List() { return list_; }
    std::vector<std::string> Formatted() const;
    bool Empty() const { return list_.empty(); }

  private:
    std::vector<Problem> list_;
};

}  // namespace engine
