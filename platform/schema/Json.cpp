#include "platform/schema/Json.h"

#include "engine/json/Json.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/struct.pb.h>
#include <google/protobuf/util/json_util.h>

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>

namespace platform {

namespace {

namespace pb = google::protobuf;

// The well-known types have JSON forms of their own and hold no enums of this schema.
bool IsWellKnown(const pb::Descriptor& type) {
    return type.file()->package() == "google.protobuf";
}

// A member may be named by its JSON name or by its schema name.
const pb::FieldDescriptor* FindField(const pb::Descriptor& type, const std::string& name) {
    for (int i = 0; i < type.field_count(); ++i) {
        const pb::FieldDescriptor* field = type.field(i);
        if (field->json_name() == name || field->name() == name) {
            return field;
        }
    }
    return nullptr;
}

std::optional<std::string> CheckEnumValue(const pb::FieldDescriptor& field, const pb::Value& value,
                                          const std::string& path) {
    const pb::EnumDescriptor& type = *field.enum_type();
    if (value.kind_case() == pb::Value::kStringValue) {
        const std::string& text = value.string_value();
        if (type.FindValueByName(text) != nullptr) {
            return std::nullopt;
        }
        // The library also takes a number written as a string.
        int number = 0;
        const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (!text.empty() && status == std::errc() && end == text.data() + text.size() &&
            type.FindValueByNumber(number) != nullptr) {
            return std::nullopt;
        }
        return path + ": \"" + text + "\" is not a value of " + type.full_name();
    }
    if (value.kind_case() == pb::Value::kNumberValue) {
        const double number = value.number_value();
        if (std::trunc(number) == number && number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max() && type.FindValueByNumber(static_cast<int>(number)) != nullptr) {
            return std::nullopt;
        }
        const bool whole = std::trunc(number) == number && std::abs(number) < 1e15;
        const std::string shown = whole ? std::to_string(static_cast<long long>(number)) : std::to_string(number);
        return path + ": " + shown + " is not a value of " + type.full_name();
    }
    // Null leaves the field at its default; any other kind the library has already refused.
    return std::nullopt;
}

std::optional<std::string> CheckMessage(const pb::Descriptor& type, const pb::Value& value, const std::string& path);

std::optional<std::string> CheckElement(const pb::FieldDescriptor& field, const pb::Value& value,
                                        const std::string& path) {
    if (field.type() == pb::FieldDescriptor::TYPE_ENUM) {
        return CheckEnumValue(field, value, path);
    }
    if (field.type() == pb::FieldDescriptor::TYPE_MESSAGE && !IsWellKnown(*field.message_type())) {
        return CheckMessage(*field.message_type(), value, path);
    }
    return std::nullopt;
}

// The library drops enum names it does not know when unknown fields are ignored, and keeps any
// number for an open enum. A value outside the enum would then reach the code as a silent default
// or an undeclared number, so the text is walked once more alongside the schema to refuse it.
std::optional<std::string> CheckMessage(const pb::Descriptor& type, const pb::Value& value, const std::string& path) {
    if (value.kind_case() != pb::Value::kStructValue) {
        return std::nullopt;
    }
    for (const auto& [name, member] : value.struct_value().fields()) {
        const pb::FieldDescriptor* field = FindField(type, name);
        if (field == nullptr || field->is_map()) {
            continue;
        }
        const std::string memberPath = path.empty() ? name : path + "." + name;
        if (field->is_repeated() && member.kind_case() == pb::Value::kListValue) {
            const auto& items = member.list_value().values();
            for (int i = 0; i < items.size(); ++i) {
                if (auto error = CheckElement(*field, items.Get(i), memberPath + "[" + std::to_string(i) + "]")) {
                    return error;
                }
            }
            continue;
        }
        if (auto error = CheckElement(*field, member, memberPath)) {
            return error;
        }
    }
    return std::nullopt;
}

void SetError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

} // namespace

JsonResult<std::string> ToJson(const google::protobuf::Message& message) {
    try {
        std::string text;
        const auto status = pb::util::MessageToJsonString(message, &text, pb::util::JsonPrintOptions());
        if (!status.ok()) {
            return JsonResult<std::string>::Failure(std::string(status.message()));
        }
        return JsonResult<std::string>::Success(std::move(text));
    } catch (const std::exception& e) {
        return JsonResult<std::string>::Failure(e.what());
    }
}

bool FromJson(std::string_view text, google::protobuf::Message& target, std::string* error) {
    // The library's parser slows down steeply with depth and the checks below recurse per level.
    if (!engine::CheckJsonNesting(text, "", error)) return false;
    try {
        pb::util::JsonParseOptions options;
        options.ignore_unknown_fields = true;

        std::unique_ptr<pb::Message> fresh(target.New());
        const pb::StringPiece input(text.data(), text.size());
        const auto status = pb::util::JsonStringToMessage(input, fresh.get(), options);
        if (!status.ok()) {
            SetError(error, std::string(status.message()));
            return false;
        }

        if (IsWellKnown(*target.GetDescriptor())) {
            target.GetReflection()->Swap(&target, fresh.get());
            return true;
        }
        pb::Value tree;
        if (!pb::util::JsonStringToMessage(input, &tree, options).ok()) {
            SetError(error, "not a JSON value");
            return false;
        }
        if (auto enumError = CheckMessage(*target.GetDescriptor(), tree, "")) {
            SetError(error, std::move(*enumError));
            return false;
        }

        target.GetReflection()->Swap(&target, fresh.get());
        return true;
    } catch (const std::exception& e) {
        SetError(error, e.what());
        return false;
    }
}

} // namespace platform
