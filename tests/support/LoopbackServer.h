// A loopback HTTP server that misbehaves on purpose, to test clients
// against printers that accept and close, accept and never answer, answer
// with what the test gives (an IPP message of the test's own), answer
// a byte at a time (the body, or the header too), or break off halfway.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <cups/ipp.h>

namespace ipptest {

class LoopbackServer {
 public:
  enum class Mode {
    CloseAtOnce,  // accepts each connection and closes it unread
    NeverAnswer,  // accepts, reads, and never answers
    Answer,       // reads the request, answers with the body given
    TrickleBody,  // sends the header at once, then the body a byte every kTrickleInterval
    TrickleHeader,  // sends the whole answer, header included, a byte every kTrickleInterval
    CloseEarly,   // sends the header and half the body, then closes
  };
  static constexpr std::chrono::milliseconds kTrickleInterval{100};

  explicit LoopbackServer(Mode mode, std::string body = {}) : mode_(mode), body_(std::move(body)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(listener_, 8) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
      port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
    for (int fd : clients_) close(fd);
    close(listener_);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  int connections() const { return connections_.load(); }
  // Bytes sent one at a time so far.
  int trickled() const { return trickled_.load(); }

  // An IPP response (version 2.0, request id 1) with the status, the
  // operation group, and whatever add puts into it, as bytes.
  template <class Add>
  static std::string ippResponse(ipp_status_t status, Add add) {
    ipp_t* response = ippNew();
    ippSetVersion(response, 2, 0);
    ippSetStatusCode(response, status);
    ippSetRequestId(response, 1);
    ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
    ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
    add(response);
    std::string bytes;
    ippWriteIO(&bytes, reinterpret_cast<ipp_iocb_t>(&appendBytes), 1, nullptr, response);
    ippDelete(response);
    return bytes;
  }

 private:
  static ssize_t appendBytes(std::string* bytes, ipp_uchar_t* data, size_t length) {
    bytes->append(reinterpret_cast<const char*>(data), length);
    return static_cast<ssize_t>(length);
  }

  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      ++connections_;
      if (mode_ == Mode::CloseAtOnce) {
        close(fd);
        continue;
      }
      clients_.push_back(fd);
      std::string request = readRequest(fd);
      if (mode_ == Mode::NeverAnswer) continue;
      std::string header = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                           std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n";
      std::string reply = header + body_;
      switch (mode_) {
        case Mode::Answer:
          sendAll(fd, reply);
          break;
        case Mode::TrickleBody:
          sendAll(fd, header);
          trickle(fd, body_);
          break;
        case Mode::TrickleHeader:
          trickle(fd, reply);
          break;
        case Mode::CloseEarly:
          sendAll(fd, header + body_.substr(0, body_.size() / 2));
          shutdown(fd, SHUT_RDWR);
          break;
        default:
          break;
      }
    }
  }

  static bool sendAll(int fd, const std::string& bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  // bytes, one every kTrickleInterval, until they are sent, the client has
  // gone or the server is stopped.
  void trickle(int fd, const std::string& bytes) {
    for (char byte : bytes) {
      if (stop_ || send(fd, &byte, 1, MSG_NOSIGNAL) != 1) return;
      ++trickled_;
      std::this_thread::sleep_for(kTrickleInterval);
    }
  }

  // The request's headers and body (read until it goes quiet for 200 ms);
  // an "Expect: 100-continue" gets its "100 Continue".
  std::string readRequest(int fd) {
    std::string text;
    bool continued = false;
    char buffer[4096];
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) break;
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, n);
      if (!continued && text.find("\r\n\r\n") != std::string::npos && text.find("100-continue") != std::string::npos) {
        static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        (void)!write(fd, kContinue, sizeof kContinue - 1);
        continued = true;
      }
    }
    return text;
  }

  Mode mode_;
  std::string body_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> trickled_{0};
  std::vector<int> clients_;
  std::thread thread_;
};

}  // namespace ipptest
