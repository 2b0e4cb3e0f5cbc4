// Between the crystal model and a FileRecord: collecting the current solid into a record for
// saving, and putting a checked record into the model when a document is opened.
#pragma once
#include <cstdint>
#include <string>

#include "files/file_record.h"

namespace mQV4IMPORT {

// Collects the engine's current crystal. titleText is the title box's text (trimmed here,
// "untitled" when empty), pointGroup the point-group list's selected index.
//
// The vertex list keeps the solid's vertex indices, so a single crystal's vertices stand at
// their own indices; it is as long as the highest index used (a vertex lying exactly at the
// origin is kept). Faces of a second individual (a twin) whose corners carry an index
// already holding another point get vertices of their own after the solid's ones. Rows come
// from the working planes; the copies of a twin repeat the row of the face each was copied
// from. A face with fewer than three corners is stored without polygon.
// HabError when there are no faces or more than 32767 vertices.
FileRecord collectRecord(const std::string& titleText, int16_t pointGroup);

// True when the engine's crystal holds faces a twin added (a second individual).
bool crystalHoldsTwin();
// The record of a crystal without the faces a twin added: only the faces with rows of their
// own, as a text crystal file holds them (it has no place for a second individual, and the
// copies' rows would come back as duplicate faces of one crystal). Call on a record that
// collectRecord just made of the engine's crystal.
FileRecord firstIndividualOnly(const FileRecord& record);

// Puts a record into the engine: faceList (labels, distances, colours, polygons, present
// flags, and for a twin the individual of each face), the working planes (so that a later
// save writes this document's rows), the solid's vertex list, the title and the point group;
// clears twinApplied. The cell, its matrices
// and the normals are left to the engine's rebuild from the record's cell.
void loadRecordIntoModel(const FileRecord& record);

}  // namespace mQV4IMPORT
