#pragma once

#include <span>

#include "res/command_id.h"

class CCmdTarget;
class CCmdUI;

// One row of a message map: the command, its handler and its update handler. A row without an
// update handler leaves its command enabled; a row without a handler only rules the state.
struct MessageMapEntry {
    res::CommandId id{};
    void (*command)(CCmdTarget&) = nullptr;
    void (*update)(CCmdTarget&, CCmdUI&) = nullptr;
};

// A class's rows and the map of its base class, searched after them.
struct MessageMap {
    const MessageMap* base = nullptr;
    std::span<const MessageMapEntry> entries;
};

// Anything that handles commands through a message map.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // With pCmdUI, runs the update rule of id; without, carries id out. True when this target
    // owns id, which ends the routing.
    virtual bool OnCmdMsg(res::CommandId id, CCmdUI* pCmdUI);

protected:
    virtual const MessageMap* GetMessageMap() const;

    static const MessageMap messageMap;
};

namespace framework {

template <class>
struct HandlerClass;
template <class C, class R, class... A>
struct HandlerClass<R (C::*)(A...)> {
    using type = C;
};

template <auto Handler>
void CommandThunk(CCmdTarget& target) {
    using T = typename HandlerClass<decltype(Handler)>::type;
    (static_cast<T&>(target).*Handler)();
}

template <auto Handler>
void UpdateThunk(CCmdTarget& target, CCmdUI& cmdUI) {
    using T = typename HandlerClass<decltype(Handler)>::type;
    (static_cast<T&>(target).*Handler)(cmdUI);
}

// Map rows name member functions: {ID_CUT, OnCommand<&CDoc::OnCut>, OnUpdate<&CDoc::OnUpdateCut>}
template <auto Handler>
inline constexpr void (*OnCommand)(CCmdTarget&) = &CommandThunk<Handler>;
template <auto Handler>
inline constexpr void (*OnUpdate)(CCmdTarget&, CCmdUI&) = &UpdateThunk<Handler>;

}  // namespace framework
