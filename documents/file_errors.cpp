/*
 * Turns a system errno value into a short Japanese cause for a failed read or write. The access
 * kind changes only the wording for permission and missing-file errors.
 */
#include "documents/file_errors.h"

#include <cerrno>

namespace rv {

std::string FileErrorCause(int error_number, FileAccess access) {
  switch (error_number) {
    case ENOSPC: return "ﾃﾞｨｽｸの空き領域が足りません";
    case EDQUOT: return "ﾃﾞｨｽｸの使用量の制限を超えています";
    case EACCES:
    case EPERM:
      return access == FileAccess::Write ? "書き込む権限がありません" : "読む権限がありません";
    case ENOENT:
      // A save creates its file: only the folder can be missing.
      return access == FileAccess::Write ? "保存先のﾌｫﾙﾀﾞがありません" : "ﾌｧｲﾙがありません";
    case ENOTDIR: return "ﾊﾟｽの途中にﾌｫﾙﾀﾞでないものがあります";
    case EROFS: return "読み取り専用のﾌｧｲﾙｼｽﾃﾑです";
    case EISDIR: return "同じ名前のﾌｫﾙﾀﾞがあります";
    case ENAMETOOLONG: return "ﾌｧｲﾙ名が長すぎます";
    case EFBIG: return "ﾌｧｲﾙが大きすぎます";
    case EIO: return "ﾃﾞｨｽｸの読み書きに失敗しました";
    case EMFILE:
    case ENFILE: return "開いているﾌｧｲﾙが多すぎます";
    case EBUSY:
    case ETXTBSY: return "ﾌｧｲﾙが使用中です";
    case ELOOP: return "ｼﾝﾎﾞﾘｯｸﾘﾝｸが多すぎます";
    case ENOMEM: return "ﾒﾓﾘが足りません";
    // Any number not listed is shown with its value, for example 999 as "ｼｽﾃﾑのｴﾗｰ 999".
    default: return "ｼｽﾃﾑのｴﾗｰ " + std::to_string(error_number);
  }
}

}  // namespace rv
