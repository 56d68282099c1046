# animplay SCENE DT FRAMES PROBE...: a scene file played frame by frame, with
# property probes printed after every frame.
add_executable(animplay ${CMAKE_CURRENT_LIST_DIR}/animplay.cpp)
target_link_libraries(animplay PRIVATE vexo)
set(_animations ${PROJECT_SOURCE_DIR}/tests/data/animation)
# animplay.NAME: runs the tool inside tests/data/animation with the arguments
# after ERROR; checks the status, the printed lines against EXPECTED (a file
# there, or "" for none) and the error text against ERROR ("" for none)
# (tools/support/golden_check.cmake).
function(vexo_animplay_test name status expected error)
  if(expected)
    set(expected ${_animations}/${expected})
  endif()
  add_test(NAME animplay.${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:animplay> -DDIR=${_animations} "-DARGS=${ARGN}"
                   -DSTATUS=${status} -DEXPECTED=${expected} "-DERROR=${error}"
                   -P ${PROJECT_SOURCE_DIR}/tools/support/golden_check.cmake)
endfunction()
vexo_animplay_test(bounce 0 bounce.out ""
                   bounce.scene 0.25 8 Ball.Position Shadow.Opacity $root.Rotation Ball.Colour Nobody.Z)
vexo_animplay_test(no_probes 0 no_probes.out "" bounce.scene 0.5 2)
vexo_animplay_test(broken_file 1 ""
                   "^vexo\\\\animation\\\\CachedAnimations: broken\\.anim:2: <XmlAnimation>: attribute StartOnLoad=\"perhaps\" is not taken \\(no such attribute, or a value of another kind\\)\n$"
                   broken.scene 0.1 1 Z)
vexo_animplay_test(missing_scene 1 "" "^vexo::lib3d::node::CreateFromResource: error parsing resource\n$"
                   no_such.scene 0.1 1)
vexo_animplay_test(expression_fails_in_frame_one 1 expression.out
                   "^vexo::animation::xml::ValueExpressions::GetExpressionResult: [^\n]*expression\\.scene:[0-9]+: <LerpValue> Property \"Z\": To \"[^\n]*\": Unknown parameter \"Missing.Z\"\n$"
                   expression.scene 0.1 3 Z)
vexo_animplay_test(usage 2 "" "^usage: animplay SCENE DT FRAMES PROBE...\n$" bounce.scene fast 3)
# Actions: a value set three times in one frame, an event that starts an
# animation moving from the next frame, a node gone the frame after its
# DeleteNode; frames and texture switches on a node that is no sprite; a
# kind's attribute before "Type".
vexo_animplay_test(actions 0 actions.out "" actions.scene 0.1 3 Walker.Position Bell.Rotation Doomed.Z)
vexo_animplay_test(frames_not_sprite 1 frames_not_sprite.out
                   "^vexo\\\\animation\\\\xml\\\\FrameAnimationLoader: FrameAnimation cannot be in \"Plain\", node should be a Sprite\n$"
                   frames_not_sprite.scene 0.1 2 Plain.Z)
vexo_animplay_test(switch_not_sprite 1 switch_not_sprite.out
                   "^vexo\\\\animation\\\\xml\\\\action\\\\SwitchTextureLoader: switch_not_sprite\\.scene:8: <Action> SwitchTexture: TextureSwitcher cannot be in \"Plain\", node should be a Sprite\n$"
                   switch_not_sprite.scene 0.1 3 Plain.Z)
vexo_animplay_test(type_after_attribute 1 ""
                   "^vexo::lib3d::node::CreateFromResource: error parsing resource\n$" type_order.scene 0.1 1 Walker.Z)
# The demo content's animation file plays without error.
add_test(NAME animplay.content_demo
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:animplay> -DDIR=${PROJECT_SOURCE_DIR}/content
                 "-DARGS=animations/demo.scene;0.25;8;Title.Scale;Logo.Rotation;Opacity" -DSTATUS=0 -DEXPECTED= -DERROR=
                 -P ${PROJECT_SOURCE_DIR}/tools/support/golden_check.cmake)
