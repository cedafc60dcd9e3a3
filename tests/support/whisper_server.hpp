/*
 * The constructor picks a port, starts the server with it and returns only when its health check
 * answers, so a test can send requests at once. The process ID is the shared state: spawn() sets
 * it, and kill() and an early exit seen while waiting reset it to 0 once the child has been
 * reaped. A test can also freeze or kill the server midway to see how a client copes.
 */
#pragma once
// whisper.cpp's own server (the build tree's `whisper-server` target, built
// with the tests), started on a free loopback port with a given model and
// stopped (killed) with the object.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>


extern char** environ;

namespace ulo::testing_support {

#ifdef ULO_WHISPER_SERVER
inline const std::filesystem::path whisper_server_program = ULO_WHISPER_SERVER;
#endif

// A port nobody listens on right now.
inline int free_loopback_port() {
  // The address keeps port 0, so bind() makes the kernel choose a free port and getsockname()
  // reads back which one.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("no free loopback port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

class WhisperServer {
 public:
  // `inference_path` as whisper-server's --inference-path ("/inference" by
  // default); `options` are more of its command-line options.
  WhisperServer(const std::filesystem::path& program, const std::filesystem::path& model,
                const std::string& inference_path = "/inference", const std::vector<std::string>& options = {})
      : port_(free_loopback_port()), log_(model.parent_path() / ("whisper-server-" + std::to_string(port_) + ".log")) {
    if (!std::filesystem::exists(program)) {
      throw std::runtime_error(program.string() + " is missing: build the tree's whisper-server target");
    }
    std::vector<std::string> args{program.string(), "--host", "127.0.0.1", "--port", std::to_string(port_),
                                  "--model", model.string(), "--inference-path", inference_path, "--threads", "2"};
    // The caller's options come after the fixed ones on the command line.
    args.insert(args.end(), options.begin(), options.end());
    spawn(args);
    wait_until_ready();
  }
  ~WhisperServer() { kill(); }
  WhisperServer(const WhisperServer&) = delete;
  WhisperServer& operator=(const WhisperServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

  void kill() {
    // Makes a second call harmless, such as the destructor's after a test's own. It also matters
    // because signalling PID 0 would hit the test's whole process group.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  // Stopped, it still accepts connections (the kernel does) but answers nothing.
  void stall() { ::kill(pid_, SIGSTOP); }

 private:
  // Its chatter goes to a log file beside the model, shown when it fails to start.
  void spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers borrow from `args`, which must stay unchanged until the spawn call returns.
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t outputs;
    posix_spawn_file_actions_init(&outputs);
    posix_spawn_file_actions_addopen(&outputs, STDOUT_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in order, so standard error joins the log file just opened as standard
    // output.
    posix_spawn_file_actions_adddup2(&outputs, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = posix_spawn(&pid_, argv[0], &outputs, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&outputs);
    if (spawned != 0) throw std::runtime_error("cannot start " + args[0]);
  }

  std::string log_text() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  void wait_until_ready() {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(std::chrono::milliseconds(200));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      // A refused connection, a timeout or a status other than 200 all count as not ready yet and
      // lead to another try.
      if (auto answer = client.Get("/health"); answer && answer->status == 200) return;
      // With WNOHANG this returns 0 while the child runs and its PID once it has ended, so a bad
      // model or option is reported at once instead of after the 60 seconds.
      if (int status = 0; ::waitpid(pid_, &status, WNOHANG) == pid_) {
        // Already reaped, so the PID may be reused and must not be signalled.
        pid_ = 0;
        throw std::runtime_error("whisper-server exited before it was ready:\n" + log_text());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("whisper-server not ready after 60 s");
  }

  // Declared before `log_` because members are initialised in this order and the log's name
  // contains the port.
  int port_;
  std::filesystem::path log_;
  pid_t pid_ = 0;
};

}  // namespace ulo::testing_support
