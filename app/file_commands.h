// The File and Edit menu commands that move pictures in and out: Open, Save, Save As,
// Copy, Paste and Print. Each acts on the drawing state's ActiveImage.
#pragma once

class QString;

namespace rv {

class TMainForm;

void OpenPictureCommand(TMainForm& form);
// Open without the dialog, for files handed to the program.
void OpenPictureFileCommand(TMainForm& form, const QString& path);
void SavePictureCommand(TMainForm& form);
void SavePictureAsCommand(TMainForm& form);
void CopyPictureCommand(TMainForm& form);
void PastePictureCommand(TMainForm& form);
void PrintPictureCommand(TMainForm& form);

}  // namespace rv
