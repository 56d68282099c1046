#pragma once
// Refreshing same-colour groups (Character::RefreshGroup) for many shapes at
// once: the level's link pass, which may make thousands of links in one
// frame, and the idle timer's look at every shape.
#include <vector>

class Character;
class Shape;

// RefreshGroup's work for a candy whose group has been walked: the candy
// and every member take the group's size, and each plays its "Default"
// animation exactly when that size reaches the level's minimum group.
void ApplyGroup(Character& refreshed, const std::vector<Shape*>& group);

// RefreshGroup of every shape given, leaving the same group sizes and
// animations as refreshing them one by one in order, but walking each group
// once: a candy's group is the same whichever of its members it is walked
// from, so the members of a group already refreshed are passed over. The
// time is linear in the shapes and links of the groups walked.
void RefreshGroups(const std::vector<Shape*>& shapes);
