/*
 * Routes numbered commands to handlers kept in one table per target. An entry covers a range of
 * ids and holds either a command or an update handler. ExecuteCommand first asks the route for the
 * command's state and then runs it unless it is disabled.
 */
#include "platform/commands.h"

namespace platform {

CommandTarget::~CommandTarget() = default;

void CommandTarget::onCommand(uint32_t id, std::function<void()> handler) {
  entries_.push_back({id, id, [h = std::move(handler)](uint32_t) { h(); }, {}});
}

void CommandTarget::onCommandRange(uint32_t first, uint32_t last, std::function<void(uint32_t id)> handler) {
  entries_.push_back({first, last, std::move(handler), {}});
}

void CommandTarget::onUpdate(uint32_t id, std::function<void(CommandUI&)> handler) {
  entries_.push_back({id, id, {}, std::move(handler)});
}

void CommandTarget::onUpdateRange(uint32_t first, uint32_t last, std::function<void(CommandUI&)> handler) {
  entries_.push_back({first, last, {}, std::move(handler)});
}

bool CommandTarget::OnCmdMsg(uint32_t id, CmdMsg kind, CommandUI* ui) { return handleOwn(id, kind, ui); }

bool CommandTarget::handleOwn(uint32_t id, CmdMsg kind, CommandUI* ui) {
  // The newest entry is tried first, so a later registration overrides an earlier one. An entry of
  // the wrong sort is passed over, and the search goes on to older ones.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (id < it->first || id > it->last) continue;
    switch (kind) {
      case CmdMsg::Execute:
        if (!it->command) continue;
        {
          // The handler may add handlers (and so move the table): call a copy.
          const auto command = it->command;
          command(id);
        }
        return true;
      case CmdMsg::Update:
        if (!it->update || !ui) continue;
        {
          const auto update = it->update;
          update(*ui);
        }
        return true;
      case CmdMsg::Probe:
        if (it->command) return true;
        continue;
    }
  }
  return false;
}

bool ExecuteCommand(CommandTarget* route, uint32_t id) {
  if (!route) return false;
  CommandUI state(id);
  route->OnCmdMsg(id, CmdMsg::Update, &state);
  // A disabled command counts as handled, so the caller does not look for another taker.
  if (state.enabled() == false) return true;
  return route->OnCmdMsg(id, CmdMsg::Execute, nullptr);
}

}  // namespace platform
