#pragma once
// The engine's scene application: the windowed application with the scene
// services. At initialise it picks the rendering hardware and its video mode
// (video_settings.h) and starts it on the main window; every frame it moves
// the cursor scene's "Cursor" node to the mouse and spends a bounded time on
// texture precaching; on mouse presses and releases it broadcasts "Down" and
// "Up" to the cursor node's subtree. The cursor scene is a small tree of its
// own (a camera named "Camera" and a node named "Cursor"), drawn over each
// frame by render_cursor.
//
// Service chain: the windowed application's services, then the scene
// service (vexo::lib3d::Creator: node types, renderer factory, hardware
// list, text library, animation loaders, in the order vexo/application.h
// lists), then the particle service (mp::Creator). The framework's and the
// game's applications derive from this class and add theirs.
//
// Main thread only; one object per process (get_instance).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vexo/application.h"
#include "vexo/atom.h"
#include "vexo/color.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/creator.h"
#include "vexo/mp/creator.h"

namespace vexo::lib3d {

namespace hard {
class Hardware;
class RenderTarget;
} // namespace hard

namespace node {
class Camera;
class Node;
class Root;
} // namespace node

class Application : public ApplicationWindowed, public virtual lib3d::Creator, public virtual mp::Creator {
public:
    // The windowed application's part (window, caption, path macros), then
    // the empty cursor root, the process-wide pointer and the window hook.
    explicit Application(Parameters parameters);
    // Drops the cursor scene, stops the hardware, then the windowed part.
    ~Application() override;

    // The one application object, or null.
    static Application* get_instance();

    // select_video_settings.
    void Initialize() override;
    // Cursor to the mouse, one precache step of 0.1 s, then the windowed
    // application's update (the per-frame pump).
    bool Update(float dt) override;
    // True while the last precache step met textures or atlases still to load.
    virtual bool is_precaching() const { return m_precache_pending != 0; }
    int get_precache_pending() const { return m_precache_pending; }

    // Picks and starts the rendering hardware (video_settings.cpp). Throws
    // vexo::Gluck ("vexo::lib3d::Application::select_video_settings", "No
    // rendering hardware could be started") when none starts.
    void select_video_settings();
    // The window mode the player chose for this start, when one was chosen
    // (true: fullscreen): "-nofullscreen" on the command line, then a
    // "Fullscreen" value in the video-settings file, then the settings
    // dialog closed with OK (its "Fullscreen" row), the last one counting.
    // None when nothing named the mode: the program's own choice stands.
    std::optional<bool> get_chosen_fullscreen() const { return m_chosen_fullscreen; }

    // Replaces the cursor scene with the scene resource name + ".scene" (the
    // same name: nothing; empty: no cursor scene). The name is kept even when
    // loading fails. Raises vexo::GluckBadResource from load_root, or
    // ("vexo::lib3d::Application::change_cursor", "Cursor node not found",
    // name + ".scene").
    void change_cursor(const filesystem::String& name);
    // Reads name + ".scene" into the root and answers its camera of that
    // name (null for a null root). Raises vexo::GluckBadResource
    // ("vexo::lib3d::Application::load_root", "load() failed" or "Camera not
    // found", name + ".scene").
    node::Camera* load_root(node::Root* root, const filesystem::String& name, const Atom& camera_name);
    // Draws the cursor scene over what the target holds (no clearing); only
    // between the hardware's start_frame and end_frame. Nothing without a
    // cursor camera.
    void render_cursor(hard::RenderTarget* target);
    // One frame: the particle atlases kept, the frame started, the camera's
    // tree drawn over the clear colour, the cursor over it, the frame shown.
    // False when the hardware did not start the frame (nothing drawn).
    bool render_frame(node::Camera* camera, const Color& clear);
    // Broadcasts the event to the cursor node and its subtree; nothing
    // without a cursor node.
    void broadcast_cursor_event(const Atom& event);

    // The started rendering hardware (null before initialise).
    hard::Hardware* get_hardware() const { return m_hardware; }
    node::Root* get_cursor_root() const { return m_cursor_root.get(); }
    node::Camera* get_cursor_camera() const { return m_cursor_camera; }
    node::Node* get_cursor_node() const { return m_cursor_node; }
    const filesystem::String& get_cursor_name() const { return m_cursor_name; }

    // The dialog procedure of the video-settings dialog (template 103).
    static INT_PTR starter_dialog_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // Labels the rows of the attribute names (at most six), hides the rest.
    static void build_setting_rows(const std::vector<std::string>& names);
    // A new selection in the list control.
    static void on_setting_changed(HWND control);

protected:
    // The window mode the program remembers from its last run, which the
    // settings dialog shows first when nothing chose one for this start;
    // none by default (the hardware's own row is shown).
    virtual std::optional<bool> remembered_fullscreen() const { return std::nullopt; }
    // The client size the main window takes in window mode, which the
    // settings dialog shows in the size rows of the window mode (whose
    // table rows hold 0 x 0: the window's own size); by default the main
    // window's client size as it stands.
    virtual void window_mode_size(int& width, int& height);

    // The window hook: "Down" on left or right presses, "Up" on releases;
    // answers 0 so the other hooks go on.
    LRESULT on_window_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Hands the main window's picture shape to the hardware and the picture's
    // part of the client area to the mouse, every frame.
    void update_picture();
    void update_cursor();

    std::unique_ptr<node::Root> m_cursor_root;
    node::Camera* m_cursor_camera = nullptr;
    node::Node* m_cursor_node = nullptr;
    filesystem::String m_cursor_name;
    hard::Hardware* m_hardware = nullptr;
    int m_precache_pending = 0;
    std::optional<bool> m_chosen_fullscreen;
};

} // namespace vexo::lib3d
