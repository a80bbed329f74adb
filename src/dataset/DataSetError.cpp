/*
 * Stores the message as text and as its UTF-8 bytes.
 */
#include "dataset/DataSetError.h"

namespace dataset {

DataSetError::DataSetError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{
}

} // namespace dataset
