// Each kind of resource id is taken only where it belongs: a command cannot be asked or
// loaded as a string, a string or control cannot be routed, a command or string cannot
// address a control. Checked as the compiler sees each call.
#include <string>

#include "framework/cmd_target.h"
#include "framework/cmd_ui.h"
#include "framework/data_exchange.h"
#include "framework/dialog_builder.h"
#include "platform/prompt.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

template <class Id>
concept Asked = requires(Id id) {
    platform::MessageBox(id, MB_OK);
};
template <class Id>
concept Loaded = requires(Id id) {
    res::LoadString(id);
};
template <class Id>
concept Routed = requires(Id id, CCmdTarget& target) {
    target.OnCmdMsg(id, nullptr);
};
template <class Id>
concept Updated = requires(Id id) {
    CCmdUI(id);
};
template <class Id>
concept Exchanged = requires(Id id, CDataExchange& dx, bool& value) {
    DDX_Check(dx, id, value);
};
template <class Id>
concept Found = requires(Id id) {
    CDialogBuilder::GetDlgItem(nullptr, id);
};

using String = decltype(IDP_DISK_FULL);
using Command = decltype(ID_CUT);
using Control = decltype(IDC_RECOVERY);

static_assert(Asked<String> && !Asked<Command> && !Asked<Control> && !Asked<unsigned>);
static_assert(Loaded<String> && !Loaded<Command> && !Loaded<Control> && !Loaded<unsigned>);
static_assert(Routed<Command> && !Routed<String> && !Routed<Control> && !Routed<unsigned>);
static_assert(Updated<Command> && !Updated<String> && !Updated<Control> && !Updated<unsigned>);
static_assert(Exchanged<Control> && !Exchanged<String> && !Exchanged<Command> && !Exchanged<int>);
static_assert(Found<Control> && !Found<String> && !Found<Command> && !Found<int>);

}  // namespace
