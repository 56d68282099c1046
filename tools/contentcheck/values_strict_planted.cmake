# Strict readers, planted in a copy of the package: a value the game's own
# reader refuses (or reads as something else), which `all` must name with
# the file, its line and what is allowed, in the reader's words. Each row
# "NAME|MEMBER|FROM|TO|EXPECT", planted as content.planted.strict_NAME by
# vexo_values_planted (tools/contentcheck/values_planted.cmake, read before
# this file).
set(_strict_values
  # A number with a letter typed into it: read whole or refused, never as
  # the number before the letter (a 96 x 72 field).
  "number_trailing_letter|data/sizes.xml|Height=\"720\"|Height=\"72O\"|data/sizes\\.xml:[0-9]+: <GameField> Height \"72O\" is no size"
  # The files the game reads on its way and ends on: the engine's settings
  # and the sound list, each a switch of a word no switch takes.
  "settings_bool|data/settings.xml|Value=\"false\"|Value=\"nope\"|data/settings\\.xml:[0-9]+: <Bool>: Value \"nope\" is not taken \\(allowed: one of false, true, .*\\): the game does not start \\(Failed to load Global Settings\\)"
  "sound_list_switch|data/sounds/sounds.xml|Name=\"MonsterDied\"|Name=\"MonsterDied\" AllowOverlap=\"no\"|data/sounds/sounds\\.xml:[0-9]+: <Sound>: AllowOverlap \"no\" is not taken \\(allowed: one of false, true, .*\\): the game does not start"
  # The platform settings, where the game passes over what it does not read.
  "platform_element|data/platform_specific.xml|<StoreLink|<StoreLnk|data/platform_specific\\.xml:[0-9]+: <StoreLnk> is no setting the game reads \\(allowed: StoreLink, ZephBuild, CopyrightNotice, WebConf\\)"
)
vexo_values_planted(strict_ ${_strict_values})
