// A small HTTP/1.1 server on 127.0.0.1 for the HTTP plugin's tests: one
// thread accepts, one thread per connection answers through a handler, and
// every connection closes after its answer. A handler may keep a connection
// open after a first part of the body, until the client goes away.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webshell::testing {

// Each accepted connection gets its own thread, which reads one request, counts its path, calls
// the handler and sends what it returns. Every wait goes through a short poll that also watches a
// stop flag, so the destructor can end all threads without closing sockets under them. One mutex
// guards the list of threads and the hit counts; the handler runs outside it, possibly on several
// threads at once, so state that a handler shares needs its own lock.
struct ServerRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// The field order is relied on: handlers fill it by position, as in {200, "OK", headers, body,
// true}. serve() adds Content-Length and Connection itself, so `headers` should not hold them.
struct ServerResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Sends `body` under a larger Content-Length and waits for the client to leave.
  bool hold_open = false;
};

class TestServer {
 public:
  using Handler = std::function<ServerResponse(const ServerRequest&)>;

  explicit TestServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port lets the kernel pick a free one, so tests running side by side do not
    // collide; getsockname() below reads the choice back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started in the body and not in the initializer list, because accept_loop() uses members
    // declared after acceptor_, and a handler may ask for port().
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~TestServer() {
    stopping_ = true;
    // The acceptor ends first, so no connection can be added after the swap below.
    acceptor_.join();
    std::vector<std::thread> connections;
    {
      // The lock is given up before the joins: serve() takes it to count a hit, and joining while
      // holding it would deadlock.
      std::lock_guard guard(lock_);
      connections.swap(connections_);
    }
    for (std::thread& connection : connections) connection.join();
    ::close(listener_);
  }

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // How many requests reached `path`.
  int hits(const std::string& path) {
    std::lock_guard guard(lock_);
    // A path never requested reads as 0; the lookup inserts it, which is why hits() is not const.
    return hits_[path];
  }

 private:
  bool wait_readable(int fd) {
    while (!stopping_) {
      pollfd item{fd, POLLIN, 0};
      // A closed or failed socket counts as readable too, and the caller learns of it from recv().
      // The 20 ms timeout bounds how late a stop is noticed.
      if (::poll(&item, 1, 20) > 0) return true;
    }
    return false;
  }

  void accept_loop() {
    while (wait_readable(listener_)) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::lock_guard guard(lock_);
      connections_.emplace_back([this, client] {
        serve(client);
        ::close(client);
      });
    }
  }

  void serve(int client) {
    std::string input;
    char buffer[4096];
    std::size_t head_end = std::string::npos;
    while (head_end == std::string::npos) {
      if (!wait_readable(client)) return;
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      input.append(buffer, static_cast<std::size_t>(got));
      // The search covers all input so far, because the blank line can be split over two reads.
      head_end = input.find("\r\n\r\n");
    }
    ServerRequest request;
    const std::string head = input.substr(0, head_end);
    std::size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    request.method = first.substr(0, first.find(' '));
    // The path lies between the first and the last space: in "GET /ping HTTP/1.1" these are at 3
    // and 9, which gives 5 characters from 4, "/ping".
    request.path = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
    while (line_end != std::string::npos) {
      const std::size_t start = line_end + 2;
      line_end = head.find("\r\n", start);
      const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
      const auto colon = line.find(':');
      // line_end has moved on already, so skipping a line without a colon still makes progress.
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    // The read that completed the head may have brought part or all of the body.
    request.body = input.substr(head_end + 4);
    const std::size_t length =
        request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
    while (request.body.size() < length) {
      if (!wait_readable(client)) return;
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.body.append(buffer, static_cast<std::size_t>(got));
    }
    {
      std::lock_guard guard(lock_);
      // Counted before the handler runs, so a client that has its answer finds the hit in hits().
      ++hits_[request.path];
    }
    const ServerResponse response = handler_(request);
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    // With hold_open a 5-byte body is announced as 1000005 bytes, so the client goes on waiting
    // for the rest.
    const std::size_t announced = response.hold_open ? response.body.size() + 1000000 : response.body.size();
    out += "Content-Length: " + std::to_string(announced) + "\r\nConnection: close\r\n\r\n" + response.body;
    ::send(client, out.data(), out.size(), MSG_NOSIGNAL);
    if (!response.hold_open) return;
    while (wait_readable(client))
      if (::recv(client, buffer, sizeof buffer, 0) <= 0) return;
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex lock_;
  std::vector<std::thread> connections_;
  std::map<std::string, int> hits_;
};

}  // namespace webshell::testing
