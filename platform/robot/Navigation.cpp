// The robot's answers to file dialogs: the steps that queue them. The robot
// itself (Robot.cpp) is the dialogs' responder while it lives.
#include "platform/robot.h"

namespace robot {

Steps& Steps::chooseFile(std::vector<std::string> paths) {
  Step s;
  s.kind = Step::Kind::AnswerFile;
  s.flag = false;
  s.texts = std::move(paths);
  return add(std::move(s));
}

Steps& Steps::saveAs(std::string path) {
  Step s;
  s.kind = Step::Kind::AnswerFile;
  s.flag = true;
  s.texts = {std::move(path)};
  return add(std::move(s));
}

Steps& Steps::cancelFileDialog() {
  Step s;
  s.kind = Step::Kind::AnswerFile;
  s.flag = false;
  return add(std::move(s));
}

}  // namespace robot
