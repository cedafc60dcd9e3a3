// ulo-make-test-model: writes a random-weight whisper.cpp model file.
//
//   ulo-make-test-model [--base | --small | --medium | --large-v3-turbo] [--q5_0] [--seed N] [--phrase TEXT]
//                       [--no-tensors] OUT.bin

#include <iostream>

#include <CLI/CLI.hpp>

#include "test_model/whisper_test_model.hpp"

int main(int argc, char** argv) {
  CLI::App app{"Write a whisper.cpp model file with random weights (meaningless text, real format)"};
  std::string output;
  // With none of the size flags given, options keeps its default tiny shape.
  bool base = false;
  bool small = false;
  bool medium = false;
  bool large = false;
  bool quantised = false;
  bool no_tensors = false;
  ulo::test_model::Options options;
  app.add_option("output", output, "model file to write")->required();
  // The returned option pointers are kept so that later size flags can name them as exclusive.
  // CLI11 applies an exclusion in both directions, so each new flag only has to list the earlier
  // ones.
  auto* base_flag = app.add_flag("--base", base, "use the dimensions of base (about 150 MB)");
  auto* small_flag = app.add_flag("--small", small, "use the dimensions of small (about 480 MB)")->excludes(base_flag);
  auto* medium_flag = app.add_flag("--medium", medium, "use the dimensions of medium (about 1.5 GB)")
                          ->excludes(base_flag, small_flag);
  app.add_flag("--large-v3-turbo", large, "use the dimensions of large-v3-turbo (hundreds of MB)")
      ->excludes(base_flag, small_flag, medium_flag);
  app.add_flag("--q5_0", quantised, "store the weight matrices in the 5-bit q5_0 format");
  // Seed and phrase are bound straight to the options fields, which keep their defaults when the
  // argument is absent.
  app.add_option("--seed", options.seed, "random seed");
  app.add_option("--phrase", options.phrase, "make the model say exactly this text for any audio");
  app.add_flag("--no-tensors", no_tensors, "stop after the vocabulary, like a truncated file");
  // The macro returns from main on a parse error or after printing the help, so nothing below runs
  // with incomplete arguments.
  CLI11_PARSE(app, argc, argv);

  // The exclusions leave at most one of these four true, so their order does not matter.
  if (base) options.shape = ulo::test_model::Shape::base();
  if (small) options.shape = ulo::test_model::Shape::small();
  if (medium) options.shape = ulo::test_model::Shape::medium();
  if (large) options.shape = ulo::test_model::Shape::large_v3_turbo();
  if (quantised) options.weights = ulo::test_model::WeightFormat::q5_0;
  // The flag is negative but the option positive, hence the inversion.
  options.with_tensors = !no_tensors;
  const auto written = ulo::test_model::write_model(output, options);
  // The result holds either the file size or an error message, and a failure gives exit status 1
  // for calling scripts.
  if (!written) {
    std::cerr << "ulo-make-test-model: " << written.error() << '\n';
    return 1;
  }
  std::cout << output << ": " << *written << " bytes\n";
  return 0;
}
